#pragma once

// The icon files and the icon set's licence, embedded at build time (cmake/DazodIcons.cmake).
struct EmbeddedIconFile
{
    const char* name;   // file name, such as "play.svg"
    const char* data;   // SVG text, not null-terminated in the count below
    int size;           // bytes
};

extern const EmbeddedIconFile embeddedIconFiles[];
extern const int numEmbeddedIconFiles;

// The licence of the Lucide icon set, for the legal notices (null-terminated).
extern const char* const iconSetLicenceText;
extern const int iconSetLicenceTextSize;
