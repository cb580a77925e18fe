/*
 * Answers no window on these platforms, always with a fixed reason.
 */
#include "HostWindow.h"

std::unique_ptr<HostWindow> HostWindow::Create(int, int, std::string& whyNot)
{
    whyNot = "this test host has no window system here";
    return nullptr;
}
