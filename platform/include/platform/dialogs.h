// Message boxes.
#pragma once
#include <string>

namespace plat::dialogs {

enum class Buttons { Ok, YesNo };
enum class Answer { Ok, Yes, No };

// Texts are in the ANSI code page. With ORNAVEL_UNATTENDED set to "yes" or "no", or without a
// display, no dialog is shown: one line "message box: <caption>: <text>" (UTF-8) goes to standard
// error and the answer is OK, or Yes/No as the variable says ("no" without a display).
Answer MessageBox(const std::string& text, const std::string& caption, Buttons buttons = Buttons::Ok);

// For shutdown: a worker thread waiting for a box that the UI thread has not shown yet is answered
// at once (OK, or No), and later boxes asked for from worker threads are answered so without being
// shown, so no worker waits for a window that is going away. A box already on screen is answered
// by the person as usual.
void StopAsking();
// Shows boxes again (tests that stopped a run and go on in the same process).
void ResumeAsking();


}  // namespace plat::dialogs
