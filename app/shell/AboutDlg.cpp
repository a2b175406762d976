/*
 * Builds the about box: the icon and version text sit in a row above a right-aligned OK button,
 * and the box is sized to fit and centred on its parent.
 */
#include "shell/AboutDlg.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "shell/Resources.h"
#include "shell/UiText.h"

CAboutDlg::CAboutDlg(wxWindow* parent)
    : wxDialog(parent, 100, UiText("关于 Ornavel")) {
    wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticBitmap(this, wxID_ANY, LoadResourceBitmap(IDI_MAINFRAME)), 0, wxALL, 12);
    row->Add(new wxStaticText(this, wxID_ANY, UiText("Ornavel 1.0 版")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 24);
    wxBoxSizer* column = new wxBoxSizer(wxVERTICAL);
    column->Add(row, 0, wxEXPAND);
    // wxID_OK lets wxDialog's default handling close the box.
    column->Add(new wxButton(this, wxID_OK, UiText("确定")), 0, wxALIGN_RIGHT | wxALL, 12);
    // Fitting comes first, so the centring uses the final size.
    SetSizerAndFit(column);
    CentreOnParent();
}
