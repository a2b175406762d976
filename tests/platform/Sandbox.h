// A temporary folder for one test, removed with everything in it afterwards.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "ScratchFolder.h"

class Sandbox : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_scratch.Made());
        m_folder = m_scratch.Path();
    }

    // Path of a name inside the sandbox (UTF-8, as on disk; ASCII names are the same in GBK).
    std::string Path(const std::string& name) const { return m_scratch.PathOf(name); }

    std::string Write(const std::string& name, const std::string& bytes) const {
        return m_scratch.Write(name, bytes);
    }

    static std::string Read(const std::string& path) { return ScratchFolder::Read(path); }

    ScratchFolder m_scratch;
    std::string m_folder;
};
