#include "app/HelpContent.h"

// The offline user guide. The titles and their order are fixed; each text is a chapter on
// the feature its title names.
std::vector<HelpTopic> builtInHelpTopics()
{
    return {
        { "Quick Start",
          "1. Open Audio / MIDI Settings and choose your audio device on the Audio tab. Press Test to hear a tone on the ticked outputs.\n"
          "2. Drag audio, video, karaoke (CDG or ZIP) files onto the setlist, or use Import Media.\n"
          "3. Select a song and press Play. Use Stop, Pause and the row arrows to move through the set.\n"
          "4. Save the setlist from the Save menu so you can load it again at the venue.\n"
          "5. Switch to Show Mode for the performance: the screen shows only what you need on stage.\n\n"
          "Everything you change is saved automatically: the setlist is autosaved a moment after each edit." },
        { "Importing Tracks",
          "Add songs by dragging files from your file manager onto the setlist, or with Import Media.\n\n"
          "Supported: WAV, AIFF, FLAC, Ogg, MP3 and M4A audio; MP4 video; karaoke pairs of an audio file with a CDG file of the same name; "
          "karaoke ZIP archives, which are unpacked into your ImportedKaraoke folder.\n\n"
          "A file that cannot be read is skipped with a message; nothing is added for it. Songs without a known length are measured in the background." },
        { "Songs & Setlists",
          "The setlist is the running order of your show. Each row is a song with its own key, tempo, gain, start and end points, notes and MIDI events.\n\n"
          "Move songs with the up and down buttons or by dragging, remove them with the bin button, and clear the whole list with Clear (your files are never deleted).\n\n"
          "Save a setlist from the Save menu; load saved setlists from the Setlists menu. Changes to a loaded setlist are written back to its file." },
        { "Portable Shows",
          "A Portable Show packs a setlist and every file it needs into one folder, so the show can move to another computer.\n\n"
          "Export it from the Save menu, copy the folder, and import it on the other machine. Save Updates writes your changes back into the package." },
        { "Set Time",
          "The header shows the total time of the setlist: the sum of each song's playing length from its start point to its end point, at its tempo.\n\n"
          "Songs whose length is not known yet are measured in the background; the set time updates when they are." },
        { "Playback and Song Selection",
          "Select a song and press Play to start it. Pressing Play on another song while one plays starts the new one.\n\n"
          "Pause holds the song where it is; Play resumes it. Stop ends playback and silences all outputs.\n\n"
          "After Song decides what happens at the end: stop, or play the next song. A played song can be removed, greyed out or ticked (Settings, Displays tab)." },
        { "Show Mode",
          "Show Mode is the stage view: large controls, no editing. Switch with the Show Mode button or a learned MIDI control.\n\n"
          "In Show Mode the setlist cannot be edited by accident, and the lyrics and video presentations follow the playing song." },
        { "Performance Controls and Displays",
          "Settings, Displays tab: choose the display for the video and the display for the performer lyrics, and whether each is Disabled, Half screen or Full screen.\n\n"
          "Half screen docks the view on the right half of the display in landscape and on the lower half in portrait, so the main controls stay visible.\n\n"
          "Press Refresh Displays after connecting or removing a screen." },
        { "Smart Mixer - Start Here",
          "The Smart Mixer connects Dazod to a small digital mixer (Behringer XR12/XR16/XR18, Midas MR12/MR18 over the network, Behringer FLOW 8 over USB MIDI).\n\n"
          "It recalls per-song mixer settings when a song starts and designs vocal effects, sends and dynamics from the song's analysis.\n\n"
          "Start with the connection (next topic), then set up your singers." },
        { "Smart Mixer - Connection and Mixer Page",
          "Enter the mixer's network address and port (10024 for XR and MR mixers) and press Connect. The mixer page shows its meters when the connection works.\n\n"
          "For a FLOW 8, choose its USB MIDI port. Check that the computer and the mixer are on the same network if nothing answers." },
        { "Smart Mixer - Smart Singer and Vocal Profiles",
          "Each singer gets a profile: their channel, a measurement of their voice and their preferred vocal level.\n\n"
          "Capture a profile by singing into the channel while Dazod listens. Profiles are stored in the settings and used for every song." },
        { "Smart Mixer - Venue and Live Space",
          "Measure the venue from room noise and a few hand claps, or choose one of the built-in venue types.\n\n"
          "The estimate of the room's reverberation adjusts the effect sends, so a song sounds similar in a small bar and a large hall." },
        { "Smart Mixer - Smart FX",
          "Smart FX designs the vocal effects of each song from its tempo and character: the effect type and parameters per effect slot, or a FLOW 8 preset.\n\n"
          "Review the design in the FX summary before the show; change anything you do not like." },
        { "Smart Mixer - Smart Backing EQ",
          "The Performance EQ is a seven-point EQ per song, designed from the song's analysis so the backing track leaves room for the voice.\n\n"
          "It runs inside Dazod on the song's audio and is restored when the song plays again." },
        { "Smart Mixer - Gain, Gate and Compressor",
          "From the singer's profile Dazod sets the channel gain, the noise gate and the compressor for each song.\n\n"
          "Check the gain with a real sound check: the profile is a starting point, not a replacement for your ears." },
        { "Smart Mixer - Save, Recall and Send",
          "Save stores the mixer settings with the song. When the song starts, its settings are sent to the mixer if the song asks for recall.\n\n"
          "Send applies the current design at once, for testing." },
        { "Pre-Show Check",
          "The Pre-Show Check plays a short part of every song in turn so you can hear that each file, output and cue works before the audience arrives.\n\n"
          "During the check played songs are not removed or marked. Stop ends the check." },
        { "Song Notes and Lyrics",
          "Each song has notes: lyrics, chords or reminders. They show in the middle of the main screen and, with a lyrics display set, on the performer screen.\n\n"
          "Find Lyrics searches the LRCLIB lyrics service for the song, only when you press Search." },
        { "Lyrics Auto Scroll",
          "The notes scroll with the song: set a delay before scrolling starts and a speed.\n\n"
          "Scrolling follows pauses and seeks. Set the text size so it is readable from where you stand." },
        { "Track Loudness and Target LUFS",
          "Analyse a song (or the whole setlist) to measure its loudness in LUFS and its peak.\n\n"
          "Auto level sets each song's gain so every song plays at the same target loudness. The measurement runs in the background and can be stopped." },
        { "Peak Safe Limiter",
          "The peak-safe limiter keeps the output below full scale after key, tempo, EQ and gain changes, so raising a quiet song never clips.\n\n"
          "Leave it on unless you know your chain has its own limiter. Its switch is on the Track panel." },
        { "Key and Tempo",
          "Change a song's key by up to three semitones up or down and its tempo from 80 to 120 percent.\n\n"
          "Tempo does not change the key and the key does not change the tempo. Settings are stored with the song." },
        { "Song Timeline, Start / End & Live Extend",
          "Start / End sets where a song begins and ends: skip a long intro or fade.\n\n"
          "Sections mark parts of the song. Live Extend repeats the current section until you release it, for an extra chorus when the crowd wants one." },
        { "Track Info",
          "The TRACK INFO panel shows the selected song: its file type, sample rate, channels, length, key, tempo, gain and MIDI destinations.\n\n"
          "Use it to check a song before the show." },
        { "MIDI Program Changes",
          "A song can send a program change to each MIDI destination when it starts, to switch presets on keyboards, effects or lights.\n\n"
          "Choose the destination, enter the program number and press Set PC." },
        { "Network MIDI Between Devices",
          "Network MIDI sends and receives MIDI over the network. Set up Receive and Send routes on the Network MIDI tab of the settings.\n\n"
          "Both computers must be on the same network; check the route status in the route strip." },
        { "MIDI CC Automation",
          "Record CC captures controller moves while the song plays and replays them at the same times every time the song plays.\n\n"
          "The recording is stored beside the song in a .cc.txt file." },
        { "MIDI Note Automation",
          "Record or import MIDI notes for a song: they are sent in time with the music to the note output route.\n\n"
          "Import a monophonic MIDI file as a target line for a harmoniser or vocal processor." },
        { "MIDI Learn",
          "MIDI Learn lets a pedal or controller run Dazod: Play, Stop, Previous, Next, Blackout, Show/Edit Mode, Panic and Live Extend.\n\n"
          "Choose an action, press Learn, then move the control. The assignment is stored in the settings." },
        { "MIDI Input and Output Routes",
          "Routes are named connections to MIDI devices: inputs, outputs, note outputs and lighting outputs, each with its channel.\n\n"
          "Set them up on the MIDI I/O, Note Outputs and Lighting tabs. A song's events go to routes by name, so a setlist works with different devices." },
        { "Lighting Control",
          "Dazod sends lighting cues over MIDI (note, program change or control change) or OSC when a song or a section starts.\n\n"
          "Blackout sends the blackout value; Stop ends the show's lighting." },
        { "Rovadu Integration - In Development",
          "Direct control of Rovadu lighting is being developed. Until it is ready, drive Rovadu through a MIDI or OSC lighting route." },
        { "FreeStyler Quick Start - Windows",
          "FreeStyler runs on Windows. Connect it to Dazod with a MIDI lighting route: on the computer that runs FreeStyler, use a network or USB MIDI link, "
          "set FreeStyler's MIDI input to that port, and choose the same channel in Dazod's lighting settings." },
        { "Lighting - MIDI by Platform",
          "On Linux, Dazod uses ALSA MIDI: USB MIDI interfaces and lighting controllers appear as ports. Network MIDI links appear as ports too.\n\n"
          "If a lighting device does not show up, reconnect it and reopen the settings window." },
        { "FreeStyler - Scenes, Buttons and FX",
          "Map each FreeStyler scene or button to a MIDI note or program. Give each song or section the matching cue in Dazod so the scene follows the music." },
        { "Troubleshooting - Lighting Automation",
          "Checklist: the lighting route is enabled and its device present; the channel matches the lighting software; the message type (note, program change, CC) is what it expects; "
          "the song has a cue. Try Blackout to check the connection." },
        { "Multitrack Builder",
          "The multitrack builder makes a song from separate stems (drums, bass, keys, click...). Add the stem files; they play together, aligned.\n\n"
          "After a seek every stem waits until all of them have their audio, so they never drift apart." },
        { "Multitrack Routing",
          "Send each stem to its own output: for example the click only to your in-ear monitors. Set gain, mute and solo per stem.\n\n"
          "Tick the outputs on the Audio tab of the settings first: a stem routed to an unticked output stays silent." },
        { "Video, MP4 and CDG",
          "MP4 videos play with sound and picture; karaoke CDG graphics play with their audio file. The picture shows docked in the main screen or on the video display.\n\n"
          "Choose the video display and mode on the Displays tab of the settings." },
        { "Audio Device Settings",
          "Settings, Audio tab: choose the driver type and output device. The status line shows the device and sample rate in use.\n\n"
          "Tick the outputs Dazod may play to, and press Test to hear a tone on them." },
        { "ASIO and Buffer Settings",
          "On Linux, Dazod plays through JACK or ALSA; ASIO is a Windows driver and is not used here.\n\n"
          "If you hear clicks, raise the buffer size of your JACK server. Smaller buffers give less delay but need more processing headroom." },
        { "Intermission Music",
          "The intermission player plays a separate playlist between sets, with crossfades, while the show setlist waits.\n\n"
          "Stop intermission music (and let it fade out) before starting a show song." },
        { "Intermission Audio and Crossfade",
          "Set the crossfade length and the master volume. Each track is levelled toward a target loudness so the music stays even." },
        { "Intermission BPM and Tempo Match",
          "Tracks are analysed for tempo in the background. Tempo match eases each track toward the tempo of the one before for smooth changes." },
        { "Intermission MIDI and Lighting",
          "Each intermission track can send a MIDI cue when it starts, for lights or effects during the break.\n\n"
          "The cues go out on the MIDI and lighting routes of the settings, so check those routes before the show." },
        { "Troubleshooting - No Sound",
          "Checklist: the Audio tab shows a working device; the right outputs are ticked; Test plays a tone; the song's gain is not at its lowest; "
          "the mixer channel is up. If the device disappeared, choose it again on the Audio tab." },
        { "Troubleshooting - MIDI Not Responding",
          "Checklist: the device is connected and its route enabled; the channels match; the route strip shows the route as open. "
          "Reconnect the device and reopen the settings window to refresh the lists." },
        { "Troubleshooting - Lyrics",
          "No lyrics on the performer screen? Check that Show Mode is on or a song plays, the lyrics mode is not Disabled, the lyrics display is the right one, "
          "and the song has notes." },
        { "Settings - General and Legal",
          "General tab: About Dazod shows the version; Check for Updates asks the update server set in the settings (none is set by default, and then no check is made).\n\n"
          "Legal tab: the licence agreement, privacy policy, diagnostics notice and third-party notices, each with Copy Text." },
        { "Current Dazod Feature Guide",
          "This version plays setlists of audio, karaoke, video and multitrack songs with key, tempo and loudness control, saves and loads setlists, "
          "shows lyrics and video on chosen displays, and works with MIDI and lighting routes. Some controls still show \"Not available yet\": their features are coming." },
        { "Beta Testing and Bug Reports",
          "Found a problem? Write down what you did, what you expected and what happened, and send it with your setlist file to the support address on the Legal tab.\n\n"
          "This version sends no diagnostics by itself." },
        { "A Good Live-Show Workflow",
          "1. At home: build and save the setlist, analyse loudness, set keys, tempos and cues.\n"
          "2. At the venue: choose the audio device, run the Pre-Show Check, check displays and MIDI.\n"
          "3. On stage: Show Mode, play, and let After Song carry you through the set.\n"
          "4. Between sets: intermission music.\n"
          "5. Afterwards: save the setlist with any changes." },
    };
}
