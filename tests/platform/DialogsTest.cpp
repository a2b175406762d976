// Message boxes where no one can answer them: one line on standard error.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "platform/dialogs.h"

using namespace plat::dialogs;

namespace {

class DialogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"ORNAVEL_UNATTENDED", "DISPLAY", "WAYLAND_DISPLAY"}) {
            const char* value = getenv(name);
            m_saved.emplace_back(name, value ? std::make_unique<std::string>(value) : nullptr);
        }
    }
    void TearDown() override {
        for (auto& saved : m_saved) {
            if (saved.second) setenv(saved.first, saved.second->c_str(), 1);
            else unsetenv(saved.first);
        }
    }
    std::vector<std::pair<const char*, std::unique_ptr<std::string>>> m_saved;
};

TEST_F(DialogsTest, UnattendedAnswersAsTheVariableSaysAndReportsInUtf8) {
    // GBK texts: "错误" (Error) and "复制模板失败" (copying the templates failed).
    const std::string caption = "\xB4\xED\xCE\xF3";
    const std::string text = "\xB8\xB4\xD6\xC6\xC4\xA3\xB0\xE5\xCA\xA7\xB0\xDC";
    struct Case {
        const char* variable;
        Buttons buttons;
        Answer answer;
    } cases[] = {
        {"yes", Buttons::Ok, Answer::Ok},
        {"yes", Buttons::YesNo, Answer::Yes},
        {"no", Buttons::YesNo, Answer::No},
        {"no", Buttons::Ok, Answer::Ok},
    };
    for (const Case& c : cases) {
        setenv("ORNAVEL_UNATTENDED", c.variable, 1);
        ::testing::internal::CaptureStderr();
        Answer answer = MessageBox(text, caption, c.buttons);
        std::string printed = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(answer, c.answer) << c.variable;
        EXPECT_EQ(printed, "message box: 错误: 复制模板失败\n");
    }
}

TEST_F(DialogsTest, WithoutDisplayTheAnswerIsNo) {
    unsetenv("ORNAVEL_UNATTENDED");
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBox("Replace it?\r\nReally?", "Update", Buttons::YesNo), Answer::No);
    EXPECT_EQ(MessageBox("download error", "error"), Answer::Ok);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "message box: Update: Replace it?  Really?\n"
              "message box: error: download error\n");
}

TEST_F(DialogsTest, ObserverSeesEveryBoxUntilRemoved) {
    setenv("ORNAVEL_UNATTENDED", "yes", 1);
    std::vector<std::string> seen;
    SetBoxObserver([&](const std::string& caption, const std::string& text) { seen.push_back(caption + "|" + text); });
    ::testing::internal::CaptureStderr();
    MessageBox("first", "one");
    MessageBox("second", "two", Buttons::YesNo);
    SetBoxObserver(nullptr);
    MessageBox("third", "three");
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(seen, (std::vector<std::string>{"one|first", "two|second"}));
}

}  // namespace
