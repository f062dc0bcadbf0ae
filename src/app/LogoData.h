#pragma once

// The application logo, a 1024 x 1024 PNG embedded at build time (cmake/DazodIcons.cmake).
extern const unsigned char embeddedLogoPng[];
extern const int embeddedLogoPngSize;
