#pragma once

#include "common/JuceHeaders.h"

#include <optional>
#include <string>
#include <vector>

// Reading and writing the program's line-based text files.

// Decodes file bytes: UTF-8 with or without a byte-order mark (two marks are taken as one),
// UTF-16 (either byte order) with a byte-order mark. In a line that is not valid UTF-8, each
// byte that starts no UTF-8 character is read as Latin-1, so that nothing is dropped; the other
// lines, and the characters around such a byte, stay as they are. NULs are dropped.
juce::String decodeTextBytes (const void* data, size_t numBytes);

// Splits at LF, CR LF or CR. An empty text gives no lines; a final line end adds no empty line.
juce::StringArray splitTextLines (const juce::String& text);

// The text as UTF-8 bytes with every LF (and every CR LF) written as CR LF.
std::string encodeWithCrLf (const juce::String& text);

// Splits at every separator; empty fields count, and an empty text is one empty field.
juce::StringArray splitAtEvery (const juce::String& text, juce::juce_wchar separator);

// The lines of a text file; no lines when it cannot be read.
juce::StringArray readTextFileLines (const juce::File& file);

// True only for an existing regular file: a FIFO or a device would block an open or a read for good.
bool isRegularFile (const juce::File& file);

// The lines of a regular file; nothing when it is not one (a FIFO, a device, a folder) or
// cannot be read, which an empty file is not.
std::optional<juce::StringArray> readTextFileLinesIfReadable (const juce::File& file);

// A text file's lines as readTextFileLinesIfReadable gives them, each with its bytes as they
// stand in the file (a UTF-16 file: the line's UTF-8), so that a line that is only kept can
// be written back exactly.
struct TextFileLines
{
    juce::StringArray lines;
    std::vector<std::string> bytes;
};
std::optional<TextFileLines> readTextFileLinesAndBytesIfReadable (const juce::File& file);

// Writes the text as UTF-8 without a byte-order mark, every LF as CR LF, through a
// temporary file in the same folder that then replaces the target. A failure leaves the
// old file whole.
juce::Result replaceTextFileAtomically (const juce::File& file, const juce::String& text);

// The first half of replaceTextFileAtomically: the text, encoded as above, in a new
// temporary file beside the target (a hidden name with random hex, created exclusively, so
// nothing already there is written through), flushed to the disk. Null when that failed; the
// temporary file is removed when the returned object goes.
std::unique_ptr<juce::TemporaryFile> writeTextBesideTarget (const juce::File& file, const juce::String& text);
// The same for bytes already encoded.
std::unique_ptr<juce::TemporaryFile> writeBytesBesideTarget (const juce::File& file, const std::string& bytes);

// The second half: renames the temporary file over its target in one step (never a copy).
bool renameTemporaryOverTarget (const juce::TemporaryFile& temp);
