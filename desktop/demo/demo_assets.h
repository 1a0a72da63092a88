#pragma once

#include <string>

// Pictures, a sheet and a bitmap font for the demonstration scene, drawn at run time so the
// runner needs no built art. Written into `dir`:
//   demo_sheet.png / demo_sheet.plist  frames ball_0.png..ball_3.png, star.png, ring.png and
//                                      bar.png (stored rotated)
//   backdrop.png, button_normal.png, button_pressed.png, finger.png, click.wav
//   demo_font.fnt / demo_font.png      a bitmap font made from `ttfFont` (skipped if empty)
// False (and a log line) if a file could not be written.
bool writeDemoAssets(const std::string& dir, const std::string& ttfFont);
