#include "song/PlaylistText.h"
#include "song/LightingAutomationFile.h"
#include "song/MidiAssignmentsReading.h"
#include "song/MidiAutomationFiles.h"
#include "common/HugePages.h"
#include "common/TextFiles.h"
#include "common/TextNumbers.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace
{
const juce::String escapedPathMarker { "esc:" };

// Value escaping, optionally keeping CRs ("\r") and colons ("\c") for texts that must not lose them.
juce::String escapeText (const juce::String& text, bool keepCarriageReturns, bool escapeColons)
{
    // Most values hold nothing to escape: they are kept as they are, without a copy.
    bool plain = true;
    for (auto p = text.getCharPointer(); plain && ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        plain = ! (c == '\\' || c == '\r' || c == '\n' || c == '|' || (escapeColons && c == ':'));
    }
    if (plain)
        return text;

    // Built in a plain buffer: String's += measures the whole text on every call, which makes
    // a long value (a few MB of notes or routes) take many seconds.
    std::u32string out;
    out.reserve ((size_t) text.length() + 8);
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = (char32_t) p.getAndAdvance();
        switch (c)
        {
            case '\\': out += U"\\\\"; break;
            case '\r': if (keepCarriageReturns) out += U"\\r"; break;
            case '\n': out += U"\\n"; break;
            case '|':  out += U"\\p"; break;
            case ':':  if (escapeColons) out += U"\\c"; else out += U':'; break;
            default:   out += c; break;
        }
    }
    return juce::String (juce::CharPointer_UTF32 (reinterpret_cast<const juce::juce_wchar*> (out.c_str())));
}

juce::String unescapeText (const juce::String& text, bool extendedCodes)
{
    if (! text.containsChar ('\\'))
        return text;

    std::u32string out;
    out.reserve ((size_t) text.length());
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = (char32_t) p.getAndAdvance();
        if (c != '\\' || p.isEmpty())
        {
            out += c;
            continue;
        }

        const auto next = *p;
        if (next == 'n')                        out += U'\n';
        else if (next == 'p')                   out += U'|';
        else if (next == '\\')                  out += U'\\';
        else if (extendedCodes && next == 'c')  out += U':';
        else if (extendedCodes && next == 'r')  out += U'\r';
        else
        {
            out += c;   // unknown code: the backslash stays, the next character is read normally
            continue;
        }
        ++p;
    }
    return juce::String (juce::CharPointer_UTF32 (reinterpret_cast<const juce::juce_wchar*> (out.c_str())));
}

// Stem fields are split at their last "::", so a name holding "::" or starting with ":"
// keeps its colons escaped.
juce::String writeStemName (const juce::String& name)
{
    const auto withoutReturns = name.removeCharacters ("\r");   // escaping drops them anyway
    return escapeText (withoutReturns, false,
                       withoutReturns.contains ("::") || withoutReturns.startsWithChar (':'));
}

juce::String flag (bool b) { return b ? "1" : "0"; }

// A stretch of a line's UTF-8 bytes. A "|" byte is always the character "|": no other
// character's encoding holds one, so a line is split on its bytes without decoding it.
using Bytes = std::string_view;

juce::String toString (Bytes bytes)
{
    return juce::String (juce::CharPointer_UTF8 (bytes.data()), juce::CharPointer_UTF8 (bytes.data() + bytes.size()));
}

// True when every byte is ASCII: such a text's characters are its bytes.
bool setlistBytesAreAscii (const char* bytes, size_t length)
{
    size_t i = 0;
    for (std::uint64_t word; i + sizeof (word) <= length; i += sizeof (word))
    {
        std::memcpy (&word, bytes + i, sizeof (word));
        if ((word & 0x8080808080808080ull) != 0)
            return false;
    }
    for (; i < length; ++i)
        if ((unsigned char) bytes[i] >= 0x80)
            return false;
    return true;
}

// getNumBytesAsUTF8 decodes the text character by character; an ASCII text (most of a
// setlist) is measured at once, and any other keeps that reading.
size_t utf8ByteCount (const juce::String& text)
{
    const auto* const bytes = text.toRawUTF8();
    const auto length = std::strlen (bytes);
    return setlistBytesAreAscii (bytes, length) ? length : text.getNumBytesAsUTF8();
}

struct KeyedFields
{
    juce::String notes, displayName, duration, colour, sections, trim, autoContinue, lyricsScroll,
                 lightOscShow, lightRoute, lightMode, loudness, tempo, keyShift, stemConfig,
                 multitrackName;
    Bytes midiRoutes;   // looked up as it stands in the line; unescaped only when new
    bool hasNotes = false, hasDisplayName = false, hasDuration = false, hasColour = false,
         hasSections = false, hasTrim = false, hasAutoContinue = false, hasLyricsScroll = false,
         hasLightOscShow = false, hasLightRoute = false, hasLightMode = false, hasMidiRoutes = false,
         hasLoudness = false, hasTempo = false, hasKeyShift = false, hasStemConfig = false,
         hasMultitrackName = false;
};

// Where the value after an ASCII key starts in the field, or npos when the field does not start
// with the key. Compared as characters, as String::startsWith does: bytes that are no valid UTF-8
// may still read as one of the key's characters.
size_t valueAfterKey (Bytes field, const char* key)
{
    const auto keyLength = std::strlen (key);
    if (field.size() >= keyLength && std::memcmp (field.data(), key, keyLength) == 0)
        return keyLength;

    const auto head = field.substr (0, keyLength);
    if (std::all_of (head.begin(), head.end(), [] (char c) { return (unsigned char) c < 0x80; }))
        return Bytes::npos;

    const auto* const end = field.data() + field.size();
    juce::CharPointer_UTF8 p (field.data());
    for (size_t i = 0; i < keyLength; ++i)
        if (p.getAddress() >= end || p.getAndAdvance() != (juce::juce_wchar) (unsigned char) key[i])
            return Bytes::npos;
    return p.getAddress() > end ? Bytes::npos : (size_t) (p.getAddress() - field.data());
}

// Takes the keyed fields from the back of the field list, each key at most once, in the
// writer's order reversed; a keyed field out of this order stays as a positional field.
KeyedFields takeKeyedFields (std::vector<Bytes>& fields)
{
    KeyedFields k;
    const auto takeBytes = [&fields] (const char* key, Bytes& value, bool& present)
    {
        if (fields.empty())
            return;
        const auto at = valueAfterKey (fields.back(), key);
        if (at == Bytes::npos)
            return;
        value = fields.back().substr (at);
        present = true;
        fields.pop_back();
    };
    const auto take = [&takeBytes] (const char* key, juce::String& value, bool& present)
    {
        Bytes bytes;
        takeBytes (key, bytes, present);
        if (present)
            value = toString (bytes);
    };

    take ("NOTES=", k.notes, k.hasNotes);
    take ("DISPLAYNAME=", k.displayName, k.hasDisplayName);
    take ("DURATION=", k.duration, k.hasDuration);
    take ("COLOR=", k.colour, k.hasColour);
    take ("SECTIONS=", k.sections, k.hasSections);
    take ("TRIM=", k.trim, k.hasTrim);
    take ("AUTOCONTINUE=", k.autoContinue, k.hasAutoContinue);
    take ("LYRICSSCROLL=", k.lyricsScroll, k.hasLyricsScroll);
    take ("LIGHTOSCSHOW=", k.lightOscShow, k.hasLightOscShow);
    take ("LIGHTROUTE=", k.lightRoute, k.hasLightRoute);
    take ("LIGHTMODE=", k.lightMode, k.hasLightMode);
    takeBytes ("MIDIROUTES=", k.midiRoutes, k.hasMidiRoutes);
    take ("LOUDNESS=", k.loudness, k.hasLoudness);
    take ("TEMPO=", k.tempo, k.hasTempo);
    take ("KEYSHIFT=", k.keyShift, k.hasKeyShift);
    take ("STEMCFG=", k.stemConfig, k.hasStemConfig);
    take ("MULTINAME=", k.multitrackName, k.hasMultitrackName);
    return k;
}

// Whether files are regular files, for one read of a text. The songs of a set mostly share a
// few folders and most songs have no sidecars, so a folder asked about often is listed once
// and its names answered from the listing as a stat of each would answer them. What a listing
// cannot settle is asked of the file system: an entry that is a link or of unknown kind, a
// folder that cannot be listed or searched, and one on a file system that may match names
// other than byte for byte (a memory stick's, a network share's, a case-folding folder).
class SetlistFolderListings
{
public:
    bool isRegularFile (const juce::File& file)
    {
        const auto& path = file.getFullPathName();
        return isRegularFile (std::string_view (path.toRawUTF8(), std::strlen (path.toRawUTF8())));
    }

    // The path as the bytes a stat would be given.
    bool isRegularFile (std::string_view path)
    {
        // A path too long for a stat is never there, though its folder may list the name.
        const auto slash = path.rfind ('/');
        if (path.empty() || path.front() != '/' || slash == std::string_view::npos || path.size() >= PATH_MAX)
            return statSaysRegular (path);

        const auto name = path.substr (slash + 1);
        if (name.empty() || name == "." || name == "..")
            return statSaysRegular (path);

        auto& folder = folderOf (slash == 0 ? path.substr (0, 1) : path.substr (0, slash));
        if (folder.state == Folder::State::unlisted && ++folder.questions >= questionsBeforeListing)
            folder.state = list (folder) ? Folder::State::listed : Folder::State::unlistable;
        if (folder.state != Folder::State::listed)
            return statSaysRegular (path);

        const auto found = folder.entries.find (name);
        if (found == folder.entries.end())
            return false;
        if (found->second == Kind::askTheFileSystem)
            return statSaysRegular (path);
        return found->second == Kind::regular;
    }

private:
    enum class Kind : unsigned char { regular, other, askTheFileSystem };

    struct Folder
    {
        enum class State : unsigned char { unlisted, listed, unlistable };
        std::string path;
        State state = State::unlisted;
        int questions = 0;
        std::string names;   // the entries' names one after another; the map looks into it
        std::unordered_map<std::string_view, Kind> entries;
    };

    // A few questions are cheaper asked one by one than a listing of a large folder.
    static constexpr int questionsBeforeListing = 8;

    // As isRegularFile does it.
    static bool statSaysRegular (std::string_view path)
    {
        if (path.empty())
            return false;
        const std::string terminated (path);
        struct stat info {};
        return ::stat (terminated.c_str(), &info) == 0 && S_ISREG (info.st_mode);
    }

    Folder& folderOf (std::string_view path)
    {
        if (last != nullptr && last->path == path)
            return *last;
        auto& slot = folders[std::string (path)];
        if (slot == nullptr)
        {
            slot = std::make_unique<Folder>();
            slot->path = std::string (path);
        }
        last = slot.get();
        return *last;
    }

    // File systems whose names are looked up byte for byte but for case-folding folders,
    // checked apart. (xfs and zfs can be made to match names without regard to case or
    // Unicode form, which a folder's flags do not tell, so they are asked file by file.)
    static bool namesCompareExactly (unsigned long type)
    {
        switch (type)
        {
            case 0xef53ul:        // ext2, ext3, ext4
            case 0x01021994ul:    // tmpfs
            case 0x9123683eul:    // btrfs
            case 0xf2f52010ul:    // f2fs
            case 0x794c7630ul:    // overlay
                return true;
            default:
                return false;
        }
    }

    static bool list (Folder& folder)
    {
        const auto* const path = folder.path.c_str();
        // Without search permission every stat in the folder fails, whatever it holds.
        if (::faccessat (AT_FDCWD, path, X_OK, AT_EACCESS) != 0)
            return false;

        const std::unique_ptr<DIR, int (*) (DIR*)> open (::opendir (path), ::closedir);
        auto* const dir = open.get();
        if (dir == nullptr)
            return false;

        struct statfs fileSystem {};
        bool exact = ::fstatfs (::dirfd (dir), &fileSystem) == 0
                  && namesCompareExactly ((unsigned long) (unsigned int) fileSystem.f_type);
       #ifdef __linux__
        // A folder's flags, and the one that makes it fold the case of names (linux/fs.h).
        constexpr unsigned long getFlagsRequest = _IOR ('f', 1, long);
        constexpr int caseFoldingFlag = 0x40000000;
        int flags = 0;
        // A folder whose flags cannot be read may fold case too.
        if (exact && (::ioctl (::dirfd (dir), getFlagsRequest, &flags) != 0 || (flags & caseFoldingFlag) != 0))
            exact = false;
       #endif

        struct Entry { size_t at, length; Kind kind; };
        std::vector<Entry> found;
        if (exact)
        {
            for (;;)
            {
                // errno tells the end of the folder from a failed read; the loop's own
                // allocations may set it, so it is cleared before each read.
                errno = 0;
                const auto* entry = ::readdir (dir);
                if (entry == nullptr)
                    break;
                const auto kind = entry->d_type == DT_REG ? Kind::regular
                                : entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN ? Kind::askTheFileSystem
                                : Kind::other;
                const auto length = std::strlen (entry->d_name);
                found.push_back ({ folder.names.size(), length, kind });
                folder.names.append (entry->d_name, length);
            }
            exact = errno == 0;
        }
        if (! exact)
        {
            folder.names = {};
            return false;
        }

        folder.entries.reserve (found.size());
        const std::string_view names (folder.names);
        for (const auto& e : found)
            folder.entries.emplace (names.substr (e.at, e.length), e.kind);
        return true;
    }

    std::unordered_map<std::string, std::unique_ptr<Folder>> folders;
    Folder* last = nullptr;
};

// How one read of a text asks whether the files its lines name are there.
class SetlistFileChecks
{
public:
    explicit SetlistFileChecks (const PlaylistReadOptions& readOptions)
        : options (readOptions)
    {
        const auto* check = options.mediaFileExists.target<bool (*) (const juce::File&)>();
        mediaCheckIsDefault = check != nullptr && *check == &::isRegularFile;
    }

    // Asked within a line as well, every so many pieces: one line may be very long. Once true,
    // it stays true.
    bool stopRequested()
    {
        if (! stopped && options.stopRequested && ++sinceStopCheck >= 64)
        {
            sinceStopCheck = 0;
            stopped = options.stopRequested();
        }
        return stopped;
    }

    bool mediaExists (const juce::File& file)
    {
        return mediaCheckIsDefault ? listings.isRegularFile (file) : options.mediaFileExists (file);
    }

    // The sidecars are read only beside a regular media file. The default media check has
    // just looked at it; any other is asked again here, once for all the sidecars.
    bool mayHaveSidecars (const PlaylistItem& item)
    {
        return options.readSidecarFiles && (mediaCheckIsDefault || listings.isRegularFile (item.path));
    }

    // Whether midiSidecarFile (item, suffix) is a regular file. Its name is made here for the
    // plain case: an ASCII path whose file name starts with neither "." nor "~".
    bool sidecarIsRegularFile (const PlaylistItem& item, const char* suffix)
    {
        const auto& text = item.path.getFullPathName();
        const auto* const bytes = text.toRawUTF8();
        const std::string_view path (bytes, std::strlen (bytes));
        const auto slash = path.rfind ('/');
        if (slash == std::string_view::npos || slash + 1 >= path.size() || path[slash + 1] == '.'
            || path[slash + 1] == '~' || ! setlistBytesAreAscii (path.data(), path.size()))
            return listings.isRegularFile (midiSidecarFile (item, suffix));

        const auto dot = path.rfind ('.');
        sidecarPath.assign (path.data(), dot != std::string_view::npos && dot > slash ? dot : path.size());
        sidecarPath += suffix;
        return listings.isRegularFile (std::string_view (sidecarPath));
    }

    const PlaylistReadOptions& options;

private:
    bool mediaCheckIsDefault = false;
    bool stopped = false;
    int sinceStopCheck = 0;
    SetlistFolderListings listings;
    std::string sidecarPath;
};

void applyStemConfig (StemInfo& stem, const juce::String& entry)
{
    const auto values = splitAtEvery (entry, ',');
    if (values.size() > 0)
        stem.mono = values[0].trim().equalsIgnoreCase ("M");
    if (values.size() > 1)
        stem.gainDb = juce::jlimit (-60.0f, 12.0f, readLenientFloat (values[1]));
    if (values.size() > 2)
        stem.muted = readLenientInt64 (values[2]) != 0;
}

StemInfo makeStem (const juce::File& file, int outputChannel, const juce::String& name)
{
    StemInfo stem;
    stem.path = file;
    stem.outputChannel = outputChannel;
    stem.name = name.isNotEmpty() ? name : fileNameWithoutExtension (file.getFullPathName());
    return stem;
}

int readProgram (const juce::String& field)
{
    return juce::jlimit (0, 127, readLenientInt (field));
}

// "MULTI" line: stem fields, then program, cue and gain. False when the line is unusable.
bool readMultiLine (const juce::StringArray& fields, const KeyedFields& keyed, PlaylistItem& item,
                    SetlistFileChecks& checks)
{
    const auto n = fields.size();
    if (n < 5)
        return false;

    const auto stemConfig = splitAtEvery (unescapePlaylistField (keyed.stemConfig), ';');

    for (int i = 1; i <= n - 4; ++i)
    {
        if (checks.stopRequested())
            return false;
        const auto field = fields[i].trim();
        const auto lastSeparator = field.lastIndexOf ("::");
        if (field.isEmpty() || lastSeparator < 0)
            continue;

        auto head = field.substring (0, lastSeparator);
        auto tail = field.substring (lastSeparator + 2);
        juce::String pathText, channelText, nameText;
        const auto secondSeparator = head.lastIndexOf ("::");
        if (secondSeparator >= 0)
        {
            pathText = head.substring (0, secondSeparator);
            channelText = head.substring (secondSeparator + 2);
            nameText = tail;
        }
        else
        {
            pathText = head;
            channelText = tail;
        }

        const auto file = readPlaylistPathField (pathText.trim());
        if (file == juce::File() || ! checks.mediaExists (file))
            continue;

        auto stem = makeStem (file, readLenientInt (channelText), unescapeText (nameText, true));
        const auto entryIndex = i - 1;
        if (entryIndex < stemConfig.size() && keyed.hasStemConfig)
            applyStemConfig (stem, stemConfig[entryIndex]);

        item.stemFiles.add (file);
        item.stems.add (stem);
    }

    if (item.stems.isEmpty())
        return false;

    item.path = item.stemFiles.getFirst();
    item.programChange = readProgram (fields[n - 3]);
    item.lightingCue = readLenientInt (fields[n - 2]);
    item.gainDb = readLenientFloat (fields[n - 1]);
    item.multitrackName = unescapePlaylistField (keyed.multitrackName).trim();
    if (item.multitrackName.isEmpty())
        item.multitrackName = fileNameWithoutExtension (item.path.getFullPathName());
    return true;
}

// Older multitrack line: the stem paths joined by "::" in the first field.
bool readLegacyMultitrackLine (const juce::StringArray& fields, PlaylistItem& item,
                               SetlistFileChecks& checks)
{
    // One pass over the field: a line of nothing but "::" may be a megabyte long.
    const auto field = fields[0];
    const auto end = field.getCharPointer().findTerminatingNull();
    auto start = field.getCharPointer();
    for (int i = 0;; ++i)
    {
        auto p = start;
        while (p != end && ! (*p == ':' && p[1] == ':'))
            ++p;

        if (checks.stopRequested())
            return false;
        if (const auto file = readPlaylistPathField (juce::String (start, p).trim());
            file != juce::File() && checks.mediaExists (file))
        {
            item.stemFiles.add (file);
            item.stems.add (makeStem (file, i, {}));
        }

        if (p == end)
            break;
        start = p + 2;
    }

    if (item.stems.isEmpty())
        return false;

    item.path = item.stemFiles.getFirst();
    item.multitrackName = fileNameWithoutExtension (item.path.getFullPathName());
    if (fields.size() > 1) item.programChange = readProgram (fields[1]);
    if (fields.size() > 2) item.lightingCue = readLenientInt (fields[2]);
    if (fields.size() > 3) item.gainDb = readLenientFloat (fields[3]);
    return true;
}

bool readSingleFileLine (const juce::StringArray& fields, PlaylistItem& item, SetlistFileChecks& checks)
{
    const auto n = fields.size();
    if (n < 3)
        return false;

    const auto first = fields[0].trim();
    if (first.isEmpty())
        return false;

    const auto file = readPlaylistPathField (first);
    if (file == juce::File() || ! checks.mediaExists (file))
        return false;

    item.path = file;
    juce::String companion;
    if (n >= 5)
    {
        companion = fields[1].trim();
        item.programChange = readProgram (fields[2]);
        item.lightingCue = readLenientInt (fields[3]);
        item.gainDb = readLenientFloat (fields[4]);
    }
    else if (n == 4)
    {
        item.programChange = readProgram (fields[1]);
        item.lightingCue = readLenientInt (fields[2]);
        item.gainDb = readLenientFloat (fields[3]);
    }
    else
    {
        item.programChange = readProgram (fields[1]);
        item.lightingCue = readLenientInt (fields[2]);
    }

    if (companion.isNotEmpty())
    {
        const auto cdg = readPlaylistPathField (companion);
        if (cdg != juce::File() && checks.mediaExists (cdg))
            item.cdgPath = cdg;
    }
    return true;
}

void applyKeyedFields (const KeyedFields& k, PlaylistItem& item)
{
    if (k.hasKeyShift)
        item.keyShift = juce::jlimit (-3, 3, readLenientInt (k.keyShift));
    if (k.hasTempo)
        item.tempoPercent = juce::jlimit (80, 120, readLenientInt (k.tempo));
    if (k.hasLoudness)
        parseLoudnessField (unescapePlaylistField (k.loudness), item);

    if (k.hasDuration)
    {
        const auto duration = readLenientDouble (k.duration);
        item.durationSeconds = duration > 0.0 ? duration : 0.0;
    }

    if (k.hasTrim)
    {
        const auto values = splitAtEvery (k.trim, ',');
        const auto start = values.size() > 0 ? juce::jmax (0.0, readLenientDouble (values[0])) : 0.0;
        auto end = values.size() > 1 ? juce::jmax (0.0, readLenientDouble (values[1])) : 0.0;
        if (end > 0.0 && end <= start + 0.001)
            end = 0.0;
        item.trimStart = start;
        item.trimEnd = end;
    }

    if (k.hasSections)
        parseSectionsField (unescapePlaylistField (k.sections), item);

    if (k.hasLyricsScroll)
    {
        const auto values = splitAtEvery (k.lyricsScroll, ',');
        item.lyricsScrollEnabled = values.size() > 0 && readLenientInt64 (values[0]) != 0;
        item.lyricsScrollSpeedPercent = values.size() > 1 ? juce::jlimit (25, 300, readLenientInt (values[1])) : 100;
        item.lyricsScrollDelaySeconds = values.size() > 2 ? juce::jlimit (0, 60, readLenientInt (values[2])) : 0;
        item.lyricsTextSizePercent = values.size() > 3 ? juce::jlimit (60, 180, readLenientInt (values[3])) : 100;
    }

    if (k.hasAutoContinue)
        item.autoContinue = readLenientInt64 (k.autoContinue) != 0;
    if (k.hasDisplayName)
        item.displayName = unescapePlaylistField (k.displayName).trim();
    if (k.hasLightMode)
        item.lightingMode = readLenientInt64 (k.lightMode) != 0;
    if (k.hasLightRoute)
        item.lightingRoute = unescapePlaylistField (k.lightRoute);
    if (k.hasLightOscShow)
        item.lightingOscShow = unescapePlaylistField (k.lightOscShow);
    if (k.hasNotes)
        item.notes = unescapePlaylistField (k.notes);
    if (k.hasColour)
        item.colour = (juce::uint32) k.colour.trim().getHexValue32();
}

// The songs of a set mostly carry the same few assignment documents (one per program and
// mixer design): each distinct one is unescaped, parsed and read once per read of the text.
// Found by its field's UTF-8 bytes as they stand in the line.
class AssignmentDocuments
{
public:
    const MidiAssignmentsReading* find (Bytes field)
    {
        const auto hash = std::hash<Bytes>() (field);
        auto& bucket = documents[hash];
        for (const auto& known : bucket)
            if (Bytes (known.first) == field)
                return known.second.get();

        if (++count > maxDocuments)
        {
            documents.clear();
            count = 1;
            return documents[hash].emplace_back (std::string (field), parse (field)).second.get();
        }
        return bucket.emplace_back (std::string (field), parse (field)).second.get();
    }

private:
    static std::unique_ptr<const MidiAssignmentsReading> parse (Bytes escaped)
    {
        const auto document = parseMidiAssignmentsDocument (unescapeText (toString (escaped), false));
        if (document == nullptr)
            return {};
        return std::make_unique<const MidiAssignmentsReading> (readMidiAssignmentsDocument (*document));
    }

    static constexpr size_t maxDocuments = 512;
    size_t count = 0;
    std::unordered_map<size_t, std::vector<std::pair<std::string, std::unique_ptr<const MidiAssignmentsReading>>>> documents;
};

// The song's MIDI events, in this order: the CC and note sidecars into the legacy lists, the
// assignments document (or, without a usable one, the legacy fields), the lighting sidecar,
// and last the legacy lists brought in step with the first routes.
void readSongMidiEvents (const KeyedFields& k, PlaylistItem& item, SetlistFileChecks& checks,
                         AssignmentDocuments& documents)
{
    const auto& options = checks.options;
    const auto readSidecars = checks.mayHaveSidecars (item);

    // A sidecar that is not there changes nothing: the readers are asked only for those that are.
    const auto ccSidecarRead = readSidecars && checks.sidecarIsRegularFile (item, ".cc.txt")
                            && readCcAutomationFile (item, true);
    if (readSidecars && checks.sidecarIsRegularFile (item, ".notes.txt"))
        readNoteAutomationFile (item, true);

    if (k.midiRoutes.empty()
        || ! applyMidiAssignmentsReading (item, documents.find (k.midiRoutes), options.routes, ccSidecarRead))
        migrateLegacyMidiEvents (item, options.routes);

    if (readSidecars && item.lightingRoute.isNotEmpty() && checks.sidecarIsRegularFile (item, ".lighting.txt"))
        readLightingAutomationFile (item, true);
    syncLegacyMidiEventsFromRoutes (item, options.routes);
}
}

//==============================================================================
juce::String escapePlaylistField (const juce::String& text)
{
    return escapeText (text, false, false);
}

juce::String unescapePlaylistField (const juce::String& text)
{
    return unescapeText (text, false);
}

juce::String writePlaylistPathField (const juce::File& file)
{
    const auto path = file.getFullPathName();
    const auto* const bytes = path.toRawUTF8();
    const std::string_view ascii (bytes, std::strlen (bytes));
    // An ASCII path (most are) is looked at as bytes, without decoding its characters.
    const auto needsEscaping = setlistBytesAreAscii (ascii.data(), ascii.size())
        ? ascii.find_first_of ("|\n\r") != std::string_view::npos || ascii.find ("::") != std::string_view::npos
              || ascii.compare (0, 4, "esc:") == 0
        : path.containsChar ('|') || path.contains ("::") || path.containsChar ('\n')
              || path.containsChar ('\r') || path.startsWith (escapedPathMarker);
    return needsEscaping ? escapedPathMarker + escapeText (path, true, true) : path;
}

juce::File readPlaylistPathField (const juce::String& field)
{
    const auto path = field.startsWith (escapedPathMarker)
                          ? unescapeText (field.substring (escapedPathMarker.length()), true)
                          : field;
    if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
        return {};

    // A folder path ("/a/b /") would lose its separator and then its blank: it names no media file.
    const juce::File file (path);
    const auto& fullPath = file.getFullPathName();
    if (fullPath != fullPath.trim())
        return {};
    return file;
}

juce::String writeSectionsField (const PlaylistItem& item)
{
    juce::StringArray entries;
    for (const auto& section : item.sections)
    {
        auto name = section.name.replaceCharacters (",;|", "   ").trim();
        if (name.isEmpty())
            name = "Section";
        entries.add (formatFixed (section.timeSeconds, 6) + "," + name + "," + flag (section.liveExtend)
                     + "," + juce::String (section.cueIndex));
    }
    return entries.joinIntoString (";");
}

void parseSectionsField (const juce::String& value, PlaylistItem& item)
{
    item.sections.clearQuick();
    if (value.trim().isEmpty())
        return;

    for (const auto& entry : splitAtEvery (value, ';'))
    {
        const auto values = splitAtEvery (entry, ',');
        if (values.size() < 2)
            continue;

        PlaylistSection section;
        section.timeSeconds = juce::jmax (0.0, readLenientDouble (values[0]));
        section.name = values[1].trim();
        section.liveExtend = values.size() > 2 && readLenientInt64 (values[2]) != 0;
        section.cueIndex = values.size() > 3 ? (int) juce::jlimit<juce::int64> (-1, 999999, readLenientInt64 (values[3]))
                                             : -1;
        item.sections.add (section);
    }

    // Equal times may come back in either order; a stable sort keeps the stored one.
    std::stable_sort (item.sections.begin(), item.sections.end(),
                      [] (const PlaylistSection& a, const PlaylistSection& b) { return a.timeSeconds < b.timeSeconds; });
}

void parseLoudnessField (const juce::String& value, PlaylistItem& item)
{
    const auto values = splitAtEvery (value, ',');
    if (values.size() < 3)
        return;
    item.loudnessMeasured = readLenientInt64 (values[0]) != 0;
    item.measuredLufs = readLenientFloat (values[1]);
    item.targetLufs = readLenientFloat (values[2]);
}

namespace
{
// The songs of a set mostly share a few assignment documents (one per program and mixer
// design); building one costs far more than the rest of a line, so each distinct one is built
// once per text. The songs are looked up by a few of their values, then compared whole.
class AssignmentTexts
{
public:
    struct Text
    {
        juce::String text;
        size_t length = 0;   // its UTF-8 bytes, measured once
    };

    Text get (const PlaylistItem& item)
    {
        auto& bucket = texts[roughKey (item)];
        for (const auto& known : bucket)
            if (haveSameMidiAssignments (*known.first, item))
                return known.second;

        auto escaped = escapePlaylistField (buildMidiAssignmentsXml (item));
        const auto length = utf8ByteCount (escaped);
        Text text { std::move (escaped), length };
        if (++count > maxTexts)
        {
            texts.clear();
            count = 1;
            texts[roughKey (item)].emplace_back (&item, text);
            return text;
        }
        bucket.emplace_back (&item, text);
        return text;
    }

private:
    static size_t roughKey (const PlaylistItem& item)
    {
        size_t key = item.routeEvents.size() * 1000003u + (size_t) item.mixerKind * 101u
                   + (size_t) (item.stems.isEmpty() ? item.stemFiles.size() : item.stems.size()) * 7919u;
        for (const auto& group : item.routeEvents)
            key = key * 31u + (size_t) (group.pc + 2) + (size_t) group.ccEvents.size() * 131u
                + (size_t) group.noteEvents.size() * 137u + (size_t) group.pcEvents.size() * 139u;
        return key;
    }

    static constexpr size_t maxTexts = 512;
    size_t count = 0;
    // The songs stay in the caller's list while the text is built.
    std::unordered_map<size_t, std::vector<std::pair<const PlaylistItem*, Text>>> texts;
};

// A text written in two parts: its short pieces in one buffer, and its long values (an
// assignments document, a song's notes) kept as the Strings they are, with where they go.
// The text is then put together once, at its exact size: fresh memory is costly to touch,
// and neither the long values nor lines grown one by one are then copied twice.
class SetlistTextPieces
{
public:
    explicit SetlistTextPieces (size_t expectedShortBytes, TextPages pagesToUse = TextPages::plain)
        : pages (pagesToUse)
    {
        shortBytes.reserve (expectedShortBytes);
        if (pages == TextPages::huge)
            adviseHugePages (shortBytes.data(), shortBytes.capacity());
    }

    void append (const char* bytes, size_t length) { shortBytes.append (bytes, length); }
    void append (const char* text)                 { shortBytes.append (text); }
    void append (const std::string& text)          { shortBytes.append (text); }
    void append (char c)                           { shortBytes += c; }
    SetlistTextPieces& operator+= (char c)         { shortBytes += c; return *this; }

    void append (const juce::String& text, size_t length)
    {
        if (length < longValueBytes)
        {
            shortBytes.append (text.toRawUTF8(), length);
            return;
        }
        longValues.push_back ({ shortBytes.size(), length, text });
        longBytes += length;
    }

    size_t size() const { return shortBytes.size() + longBytes; }

    // Writes the text's size() bytes to dest.
    void writeTo (char* dest) const
    {
        size_t from = 0;
        for (const auto& value : longValues)
        {
            std::memcpy (dest, shortBytes.data() + from, value.at - from);
            dest += value.at - from;
            std::memcpy (dest, value.text.toRawUTF8(), value.length);
            dest += value.length;
            from = value.at;
        }
        std::memcpy (dest, shortBytes.data() + from, shortBytes.size() - from);
    }

    juce::String toString() const
    {
        const auto length = size();
        if (length == 0)
            return {};
        juce::String text;
        text.preallocateBytes (length);
        auto* const dest = text.getCharPointer().getAddress();
        if (pages == TextPages::huge)
            adviseHugePages (dest, length);
        writeTo (dest);
        dest[length] = 0;
        return text;
    }

private:
    static constexpr size_t longValueBytes = 256;
    const TextPages pages;

    struct LongValue
    {
        size_t at;       // where it goes among the short bytes
        size_t length;
        juce::String text;
    };

    std::string shortBytes;
    std::vector<LongValue> longValues;
    size_t longBytes = 0;
};

void append (SetlistTextPieces& out, const juce::String& text)
{
    out.append (text, utf8ByteCount (text));
}

void append (std::string& out, const juce::String& text)
{
    out.append (text.toRawUTF8(), utf8ByteCount (text));
}

void append (SetlistTextPieces& out, const char* text)
{
    out.append (text);
}

template <typename Out, typename Integer>
void appendInteger (Out& out, Integer value, int base = 10)
{
    char buffer[32];
    const auto [end, error] = std::to_chars (buffer, buffer + sizeof (buffer), value, base);
    juce::ignoreUnused (error);
    out.append (buffer, (size_t) (end - buffer));
}

// formatFixed and formatGeneral written straight into the text: the same conversion (and the
// same fallback for what it cannot write), without a String for each number.
template <typename Out>
void appendNumber (Out& out, double value, int precision, bool fixed)
{
    if (value == 0.0)
        value = 0.0; // no "-0"
    if (std::isfinite (value))
    {
        char buffer[400];
        const auto [end, error] = std::to_chars (buffer, buffer + sizeof (buffer), value,
                                                 fixed ? std::chars_format::fixed : std::chars_format::general,
                                                 precision);
        if (error == std::errc())
        {
            out.append (buffer, (size_t) (end - buffer));
            return;
        }
    }
    append (out, fixed ? formatFixed (value, precision) : formatGeneral (value, precision));
}

template <typename Out>
void appendFixed (Out& out, double value, int decimals)
{
    appendNumber (out, value, decimals, true);
}

template <typename Out>
void appendFlag (Out& out, bool b)
{
    out += b ? '1' : '0';
}

// The positional fields after the media: "|program|cue|gain".
void appendProgramCueAndGain (SetlistTextPieces& out, const PlaylistItem& item)
{
    out += '|';
    appendInteger (out, item.programChange);
    out += '|';
    appendInteger (out, item.lightingCue);
    out += '|';
    appendNumber (out, item.gainDb, 6, false);
}

// Written straight into the text: the fields of a line are appended where they go, with no
// list of fields to join.
void buildLine (SetlistTextPieces& out, const PlaylistItem& item, AssignmentTexts* assignmentTexts)
{
    if (item.isMultitrack())
    {
        append (out, "MULTI");
        std::string stemConfig;
        if (! item.stems.isEmpty())
        {
            for (const auto& stem : item.stems)
            {
                // The reader trims the field, so a name ending in blanks is stored without them.
                auto name = stem.name.trimEnd();
                if (name.isEmpty())
                    name = fileNameWithoutExtension (stem.path.getFullPathName()).trimEnd();
                out += '|';
                append (out, writePlaylistPathField (stem.path));
                append (out, "::");
                appendInteger (out, stem.outputChannel);
                append (out, "::");
                append (out, writeStemName (name));
                if (! stemConfig.empty())
                    stemConfig += ';';
                stemConfig += stem.mono ? 'M' : 'S';
                stemConfig += ',';
                appendFixed (stemConfig, stem.gainDb, 3);
                stemConfig += ',';
                appendFlag (stemConfig, stem.muted);
            }
        }
        else
        {
            for (int i = 0; i < item.stemFiles.size(); ++i)
            {
                const auto& file = item.stemFiles.getReference (i);
                out += '|';
                append (out, writePlaylistPathField (file));
                append (out, "::");
                appendInteger (out, i);
                append (out, "::");
                append (out, writeStemName (fileNameWithoutExtension (file.getFullPathName()).trimEnd()));
                if (! stemConfig.empty())
                    stemConfig += ';';
                stemConfig += "S,0.000,0";
            }
        }

        auto multitrackName = item.multitrackName.trim();
        if (multitrackName.isEmpty())
            multitrackName = fileNameWithoutExtension (item.path.getFullPathName()).trim();

        appendProgramCueAndGain (out, item);
        append (out, "|MULTINAME=");
        append (out, escapePlaylistField (multitrackName));
        // Only "M", "S", digits and ",.-;" (or "inf", "nan"): nothing to escape.
        append (out, "|STEMCFG=");
        out.append (stemConfig);
    }
    else
    {
        append (out, writePlaylistPathField (item.path));
        out += '|';
        if (item.cdgPath != juce::File())
            append (out, writePlaylistPathField (item.cdgPath));
        appendProgramCueAndGain (out, item);
    }

    append (out, "|KEYSHIFT=");
    appendInteger (out, item.keyShift);
    append (out, "|TEMPO=");
    appendInteger (out, item.tempoPercent);
    // Digits, signs and points only: nothing to escape.
    append (out, "|LOUDNESS=");
    appendFlag (out, item.loudnessMeasured);
    out += ',';
    appendFixed (out, item.measuredLufs, 6);
    out += ',';
    appendFixed (out, item.targetLufs, 6);
    append (out, "|MIDIROUTES=");
    if (assignmentTexts != nullptr)
    {
        const auto assignments = assignmentTexts->get (item);
        out.append (assignments.text, assignments.length);
    }
    else
    {
        append (out, escapePlaylistField (buildMidiAssignmentsXml (item)));
    }
    append (out, "|LIGHTMODE=");
    appendFlag (out, item.lightingMode);
    append (out, "|LIGHTROUTE=");
    append (out, escapePlaylistField (item.lightingRoute));
    append (out, "|LIGHTOSCSHOW=");
    append (out, escapePlaylistField (item.lightingOscShow));
    append (out, "|LYRICSSCROLL=");
    appendFlag (out, item.lyricsScrollEnabled);
    out += ',';
    appendInteger (out, item.lyricsScrollSpeedPercent);
    out += ',';
    appendInteger (out, item.lyricsScrollDelaySeconds);
    out += ',';
    appendInteger (out, item.lyricsTextSizePercent);
    append (out, "|AUTOCONTINUE=");
    appendFlag (out, item.autoContinue);
    append (out, "|TRIM=");
    appendFixed (out, juce::jmax (0.0, item.trimStart), 6);
    out += ',';
    appendFixed (out, juce::jmax (0.0, item.trimEnd), 6);
    append (out, "|SECTIONS=");
    if (! item.sections.isEmpty())
        append (out, escapePlaylistField (writeSectionsField (item)));
    append (out, "|COLOR=");
    appendInteger (out, item.colour, 16);
    append (out, "|DURATION=");
    appendFixed (out, juce::jmax (0.0, item.durationSeconds), 6);
    // The reader trims the name, so it is stored trimmed.
    append (out, "|DISPLAYNAME=");
    append (out, escapePlaylistField (item.getDisplayName().trim()));
    append (out, "|NOTES=");
    append (out, escapePlaylistField (item.notes));
}

} // namespace

juce::String buildPlaylistLine (const PlaylistItem& item)
{
    SetlistTextPieces line (512);
    buildLine (line, item, nullptr);
    return line.toString();
}

juce::String buildPlaylistText (const juce::Array<PlaylistItem>& playlist, TextPages pages)
{
    AssignmentTexts assignmentTexts;
    // A line's short pieces (its path, numbers and keys) are a few hundred bytes.
    SetlistTextPieces text ((size_t) playlist.size() * 320, pages);
    for (int i = 0; i < playlist.size(); ++i)
    {
        if (i > 0)
            text += '\n';
        buildLine (text, playlist.getReference (i), &assignmentTexts);
    }
    return text.toString();
}

juce::Array<PlaylistItem> parsePlaylistText (const juce::StringArray& lines, const PlaylistReadOptions& options,
                                             juce::StringArray* skipped)
{
    juce::Array<PlaylistItem> items;
    items.ensureStorageAllocated (lines.size());
    AssignmentDocuments documents;
    SetlistFileChecks checks (options);
    std::vector<Bytes> fields;
    juce::StringArray positional;

    for (const auto& rawLine : lines)
    {
        if (checks.stopRequested())
            break;

        // Copies nothing unless there is something to trim.
        const auto line = rawLine.trim();
        if (line.isEmpty())
            continue;

        fields.clear();
        const Bytes bytes (line.toRawUTF8(), utf8ByteCount (line));
        for (size_t start = 0;;)
        {
            const auto bar = bytes.find ('|', start);
            fields.push_back (bytes.substr (start, bar == Bytes::npos ? Bytes::npos : bar - start));
            if (bar == Bytes::npos)
                break;
            start = bar + 1;
        }

        const auto keyed = takeKeyedFields (fields);
        if (fields.empty())
        {
            if (skipped != nullptr)
                skipped->add (rawLine);
            continue;
        }

        // The positional fields are few and short.
        positional.clearQuick();
        for (const auto field : fields)
            positional.add (toString (field));

        PlaylistItem item;
        const auto first = positional[0].trim();
        bool usable = false;
        if (first.equalsIgnoreCase ("MULTI"))
            usable = readMultiLine (positional, keyed, item, checks);
        else if (first.contains ("::"))
            usable = readLegacyMultitrackLine (positional, item, checks);
        else
            usable = readSingleFileLine (positional, item, checks);

        if (checks.stopRequested())
            break;   // the line may have been left half read
        if (! usable)
        {
            if (skipped != nullptr)
                skipped->add (rawLine);
            continue;
        }

        applyKeyedFields (keyed, item);
        readSongMidiEvents (keyed, item, checks, documents);
        items.add (std::move (item));
    }

    return items;
}
