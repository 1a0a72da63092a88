#pragma once

#include <string>

// Settings of the Linux side of the platform bridge (jni/ZimbleJni.h). Its answers come from
// the runner's options: --language (else the locale), --signed-in; --writable holds the
// device identifier.

// The program that opens web and mail links ("xdg-open" by default), run with the link as its
// one argument. Headless runs open nothing.
void setDesktopLinkOpener(const std::string& program);

// True for the links that the desktop will open: http, https and mailto, with no space or
// control character in them.
bool isOpenableLink(const std::string& url);
