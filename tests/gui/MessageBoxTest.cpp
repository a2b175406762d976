// Message boxes on a display: each shows the icon and buttons its caller asked for, and the answer
// comes from the button pressed. A modal-dialog hook reads each box as it opens and presses a
// button in its place, so no box waits for a person.
//
// This program's narrow literals are GBK bytes; expected texts are written as u"" and converted.
#include <gtest/gtest.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "ScratchFolder.h"
#include "TemplateFolderUpload.h"
#include "Tessamo.h"
#include "platform/dialogs.h"
#include "platform/text.h"

using plat::dialogs::Answer;
using plat::dialogs::Buttons;
using plat::dialogs::Icon;

namespace {

std::string Utf8(const std::u16string& text) { return plat::text::Utf16ToUtf8(text); }

struct SeenBox {
    long style = 0;
    std::string caption;
    std::string text;
};

// Records every message box and answers it with `reply` instead of showing it.
class AnsweringHook : public wxModalDialogHook {
public:
    explicit AnsweringHook(int reply) : m_reply(reply) { Register(); }
    ~AnsweringHook() override { Unregister(); }

    std::vector<SeenBox> seen;

protected:
    int Enter(wxDialog* dialog) override {
        auto* box = dynamic_cast<wxMessageDialogBase*>(dialog);
        if (!box) return wxID_NONE;
        seen.push_back({box->GetMessageDialogStyle(), box->GetTitle().utf8_string(),
                        box->GetMessage().utf8_string()});
        return m_reply;
    }
    void Exit(wxDialog*) override {}

private:
    int m_reply;
};

constexpr long kIconMask = wxICON_INFORMATION | wxICON_QUESTION | wxICON_ERROR | wxICON_WARNING;

class MessageBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* unattended = std::getenv("ORNAVEL_UNATTENDED");
        if (unattended) m_savedUnattended = std::make_unique<std::string>(unattended);
        unsetenv("ORNAVEL_UNATTENDED");
        ASSERT_TRUE(std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY")) << "run under xvfb-run";
    }
    void TearDown() override {
        if (m_savedUnattended) setenv("ORNAVEL_UNATTENDED", m_savedUnattended->c_str(), 1);
    }
    std::unique_ptr<std::string> m_savedUnattended;
};

TEST_F(MessageBoxTest, ShowsTheIconAndButtonsAskedForAndAnswersWithThePressedButton) {
    const struct {
        Buttons buttons;
        Icon icon;
        int pressed;
        long expectedIcon;
        long expectedButtons;
        Answer answer;
    } cases[] = {
        {Buttons::Ok, Icon::Information, wxID_OK, wxICON_INFORMATION, wxOK, Answer::Ok},
        {Buttons::Ok, Icon::Error, wxID_OK, wxICON_ERROR, wxOK, Answer::Ok},
        {Buttons::YesNo, Icon::Question, wxID_YES, wxICON_QUESTION, wxYES_NO, Answer::Yes},
        {Buttons::YesNo, Icon::Question, wxID_NO, wxICON_QUESTION, wxYES_NO, Answer::No},
        {Buttons::YesNo, Icon::Error, wxID_NO, wxICON_ERROR, wxYES_NO, Answer::No},
    };
    for (const auto& c : cases) {
        AnsweringHook hook(c.pressed);
        // GBK texts: "错误" (Error) and "复制模板失败" (copying the templates failed).
        EXPECT_EQ(plat::dialogs::MessageBox("\xB8\xB4\xD6\xC6\xC4\xA3\xB0\xE5\xCA\xA7\xB0\xDC", "\xB4\xED\xCE\xF3",
                                            c.buttons, c.icon),
                  c.answer);
        ASSERT_EQ(hook.seen.size(), 1u);
        EXPECT_EQ(hook.seen[0].style & kIconMask, c.expectedIcon);
        EXPECT_EQ(hook.seen[0].style & (wxOK | wxYES_NO), c.expectedButtons);
        EXPECT_EQ(hook.seen[0].caption, Utf8(u"错误"));
        EXPECT_EQ(hook.seen[0].text, Utf8(u"复制模板失败"));
    }
}

TEST_F(MessageBoxTest, FailedFolderPictureUploadShowsTheErrorIcon) {
    ScratchFolder files;
    ASSERT_TRUE(files.Made());
    Tessamo library;
    AnsweringHook hook(wxID_OK);
    const std::string missing = files.PathOf("gone.jpg");
    const std::u16string address = TemplateFolderUpload(library.m_designUrl, library.m_shopId, &library).UploadTemplatePicture(
        plat::text::AnsiToUtf16(missing), u"ornamain");
    EXPECT_TRUE(address.empty());
    ASSERT_EQ(hook.seen.size(), 1u);
    EXPECT_EQ(hook.seen[0].style & kIconMask, wxICON_ERROR);
    EXPECT_EQ(hook.seen[0].style & (wxOK | wxYES_NO), wxOK);
    EXPECT_EQ(hook.seen[0].caption, Utf8(u"错误"));
    EXPECT_EQ(hook.seen[0].text, Utf8(u"上传文件 ") + missing + Utf8(u" 出错，错误原因-."));
}

}  // namespace
