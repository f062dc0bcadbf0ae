/*
 * Builds the texts of the Legal tab as juce::String values from a few shared constants, so a name
 * or address changed once appears in every document that uses it. contact() joins the trading
 * name, the postal line and three labelled address lines, and eula() ends with that same block.
 * The privacy and diagnostics texts end with the privacy address, and the EULA and the notices
 * name the licensing address. thirdPartyNotices() appends its entries into one string, pulling in
 * the MIT licence text held here and the icon set's licence text from the icons code. Each call
 * builds a new string, and nothing is cached.
 */
#include "ui/Icons.h"
#include "app/LegalDocuments.h"

// The texts are ours; the notices name what this build links and embeds.
namespace LegalTexts
{
namespace
{
// Used in contact() and twice in eula().
const char* const tradingName = "Dazod Live Audio";
// No postal or mail address is configured for this build: say so rather than show one that
// leads nowhere.
const char* const postalAddress = "No postal address is configured for this build.";
// One text shared by the three contact addresses below, which the documents print after a label
// such as Support: or Questions:, or in brackets after licensing:.
const char* const notConfigured = "no address is configured for this build";
const char* const supportAddress = notConfigured;
const char* const privacyAddress = notConfigured;
const char* const licensingAddress = notConfigured;

// The adjacent literals join into one string at compile time; it is appended to the notices only
// under the libebur128 entry.
const char* const mitLicence =
    "Permission is hereby granted, free of charge, to any person obtaining a copy of this software and associated "
    "documentation files (the \"Software\"), to deal in the Software without restriction, including without limitation "
    "the rights to use, copy, modify, merge, publish, distribute, sublicense, and/or sell copies of the Software, and to "
    "permit persons to whom the Software is furnished to do so, subject to the following conditions:\n\n"
    "The above copyright notice and this permission notice shall be included in all copies or substantial portions of "
    "the Software.\n\n"
    "THE SOFTWARE IS PROVIDED \"AS IS\", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR IMPLIED, INCLUDING BUT NOT LIMITED TO "
    "THE WARRANTIES OF MERCHANTABILITY, FITNESS FOR A PARTICULAR PURPOSE AND NONINFRINGEMENT. IN NO EVENT SHALL THE "
    "AUTHORS OR COPYRIGHT HOLDERS BE LIABLE FOR ANY CLAIM, DAMAGES OR OTHER LIABILITY, WHETHER IN AN ACTION OF CONTRACT, "
    "TORT OR OTHERWISE, ARISING FROM, OUT OF OR IN CONNECTION WITH THE SOFTWARE OR THE USE OR OTHER DEALINGS IN THE "
    "SOFTWARE.";
} // namespace

// Also shown as the Legal tab's contact label, and as section 7 of the EULA.
juce::String contact()
{
    // Wrapping the first operand in juce::String makes each + a String concatenation, since two
    // raw const char* operands cannot be added. The result is the name and the postal line, a
    // blank line, then the Support, Privacy and Licensing lines.
    return juce::String (tradingName) + "\n" + postalAddress + "\n\n"
           + "Support: " + supportAddress + "\n"
           + "Privacy: " + privacyAddress + "\n"
           + "Licensing: " + licensingAddress;
}

juce::String eula()
{
    // The literal run before the first juce::String is joined at compile time; each constant that
    // follows a literal is wrapped so that + is a String operation, and contact() closes the text.
    return "DAZOD END-USER LICENCE AGREEMENT\n\n"
           "This agreement is between you and " + juce::String (tradingName) + " for this copy of Dazod.\n\n"
           "1. Licence. You may install and use Dazod on computers you own or control, for rehearsals and for live "
           "performances, paid or unpaid.\n\n"
           "2. Open-source parts. Dazod is built with libraries under their own licences (see Third-Party Notices). "
           "Where a library's licence gives you rights, such as the GNU General Public License, those rights come first "
           "and nothing in this agreement limits them. The source code of this build is available on request "
           "(licensing: " + juce::String (licensingAddress) + ").\n\n"
           "3. Your files. Dazod reads your audio, video, karaoke, MIDI and setlist files and writes its own setlists, "
           "sidecar files and settings. It never changes or deletes your media files. Keep backups of your show files.\n\n"
           "4. Music rights. You are responsible for having the rights to perform the music, videos and lyrics you use "
           "with Dazod.\n\n"
           "5. No warranty. Dazod is provided \"as is\". Test your show before you play it. To the extent the law allows, "
           + juce::String (tradingName) + " is not liable for lost performances, lost data or other damages arising from "
           "the use of Dazod.\n\n"
           "6. Updates. Dazod can ask an update server whether a newer version exists. It never downloads or installs "
           "anything by itself; a download opens in your web browser only when you choose it.\n\n"
           "7. Contact. " + contact();
}

juce::String privacyPolicy()
{
    // The only constant used is the privacy address, appended after the final literal and followed
    // by a full stop.
    return "DAZOD PRIVACY POLICY\n\n"
           "Dazod works offline. By default it sends nothing about you, your music or your shows to anyone.\n\n"
           "What stays on your computer: your setlists, the song library, song notes and lyrics, MIDI and lighting "
           "settings, analysis results and the settings file. They are stored in your own folders and never uploaded.\n\n"
           "Lyrics search. Only when you press Search in the lyrics search, Dazod sends the song title and, when given, "
           "the artist name to the LRCLIB lyrics service (lrclib.net) over HTTPS, and shows the lyrics it returns. "
           "Nothing else is sent, and nothing is sent until you press Search.\n\n"
           "Update check. When an update server is set in the settings, Dazod asks it for a small manifest over HTTPS, "
           "once a day at most by itself or when you press Check for Updates. The request carries the program's name and "
           "version, as every web request does; no personal data, files or usage data are sent. With no update server "
           "set, no check is made.\n\n"
           "Devices on your network. MIDI, OSC lighting and mixer messages go only to the devices and addresses you set "
           "up, on your own network.\n\n"
           "Optional diagnostics. Off by default; this version sends nothing even when they are switched on.\n\n"
           "Questions: " + juce::String (privacyAddress) + ".";
}

juce::String betaDiagnostics()
{
    // Like the privacy policy, it names only the privacy address; the consent toggle's label on
    // the Legal tab makes the same statement that this version sends nothing.
    return "OPTIONAL BETA DIAGNOSTICS\n\n"
           "Optional diagnostics are off by default. The switch on the Legal tab records your choice for later beta "
           "versions, which may ask to send crash reports and anonymous error counts to help fix problems.\n\n"
           "This version of Dazod sends no diagnostics at all, whether the switch is on or off. Nothing about your music, "
           "setlists, files or devices is collected.\n\n"
           "You can change your choice at any time on the Legal tab of the settings window.\n\n"
           "Questions: " + juce::String (privacyAddress) + ".";
}

juce::String thirdPartyNotices()
{
    // Built by appending rather than with +, since the entries mix literals, the MIT constant, the
    // icon licence text and the licensing address.
    juce::String t;
    // << appends const char* and String pieces alike, so nothing needs wrapping; the icon licence
    // text is trimmed so its own leading or trailing blank lines do not widen the gap before the
    // next entry.
    t << "THIRD-PARTY NOTICES\n\n"
         "This build of Dazod uses the following software and services. Each remains under its own licence; the "
         "licence texts named here are installed with the system's packages (on Debian under /usr/share/doc/<package>/"
         "copyright and /usr/share/common-licenses).\n\n"

         "JUCE 7.0.5\n"
         "Application, audio, graphics and networking framework. Copyright (c) Raw Material Software Limited. "
         "Used under the GNU General Public License version 3; its modules juce_core, juce_events, juce_audio_basics "
         "and juce_audio_devices are also available under the ISC licence.\n\n"

         "FFmpeg 5.1 (libavformat, libavcodec, libavutil, libswresample, libswscale)\n"
         "Decoding of compressed audio and video. Copyright (c) the FFmpeg developers (ffmpeg.org). Licensed under the "
         "GNU Lesser General Public License version 2.1 or later; the system build used here enables GPL parts, so it "
         "is used under the GNU General Public License version 2 or later. The ffmpeg program is run as a separate "
         "process for conversions.\n\n"

         "libebur128\n"
         "Loudness measurement to EBU R 128. Copyright (c) 2011 Jan Kokemüller. MIT licence:\n\n"
      << mitLicence << "\n\n"

         "Rubber Band Library 3\n"
         "Key and tempo change in real time. Copyright (c) 2007-2023 Particular Programs Ltd. Used under the GNU General "
         "Public License version 2 or later.\n\n"

         "Lucide icons\n"
         "Icons of the buttons, from the lucide-static package. ISC licence:\n\n"
      << getIconSetLicenceText().trim() << "\n\n"

         "LRCLIB lyrics service\n"
         "The lyrics search asks LRCLIB (lrclib.net), a free and open lyrics database, only when you press Search. "
         "Lyrics returned by the service belong to their rights holders; LRCLIB provides them without warranty.\n\n"

         "System libraries\n"
         "Dazod also links the system's FLAC, Ogg Vorbis, libpng, libjpeg, zlib, libcurl, FreeType, Fontconfig, ALSA, "
         "JACK and X11 libraries, each under its own free licence as shipped by the system.\n\n"

         "The GNU licences: the full texts of the GNU General Public License versions 2 and 3 and of the GNU Lesser "
         "General Public License version 2.1 are at https://www.gnu.org/licenses/ and in /usr/share/common-licenses. "
         "Source code of this build: on request (licensing: " << licensingAddress << ").";
    // Returned as one String; the Legal tab shows it under the Third-Party Notices title.
    return t;
}
} // namespace LegalTexts
