// Message boxes.
#pragma once
#include <functional>
#include <string>

namespace plat::dialogs {

enum class Buttons { Ok, YesNo };
enum class Icon { Information, Question, Error };
enum class Answer { Ok, Yes, No };

// Texts are in the ANSI code page; the box shows the icon asked for. With ORNAVEL_UNATTENDED set to
// "yes" or "no", or without a display, no dialog is shown: one line "message box: <caption>: <text>"
// (UTF-8) goes to standard error and the answer is OK, or Yes/No as the variable says ("no" without
// a display).
Answer MessageBox(const std::string& text, const std::string& caption, Buttons buttons = Buttons::Ok,
                  Icon icon = Icon::Information);

// Runs without anyone at the screen (the command line): from now on every box is answered as
// without a display, unless ORNAVEL_UNATTENDED says otherwise.
void SetUnattended();

// Called with the caption and text (ANSI) of every box, shown or answered unattended, on the thread
// that asked for it. One observer at a time; an empty function removes it.
using BoxObserver = std::function<void(const std::string& caption, const std::string& text)>;
void SetBoxObserver(BoxObserver observer);

// For shutdown: a worker thread waiting for a box that the UI thread has not shown yet is answered
// at once (OK, or No), and later boxes asked for from worker threads are answered so without being
// shown, so no worker waits for a window that is going away. A box already on screen is answered
// by the person as usual.
void StopAsking();
// Shows boxes again (tests that stopped a run and go on in the same process).
void ResumeAsking();


}  // namespace plat::dialogs
