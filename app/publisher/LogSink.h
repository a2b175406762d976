// Where the publisher's progress lines go: the main window's log box, or a test's list.
#pragma once
#include <string>

class ILogSink {
public:
    // One line of text in the ANSI code page, without time stamp or line end; the receiver adds
    // them. Note: called from the worker thread that runs the publish.
    virtual void AddLog(const std::string& line) = 0;

protected:
    ~ILogSink() = default;
};
