/*
 * Supplies the help window's offline guide as data: one function builds the chapters as
 * title-and-text pairs in an in-memory vector, with no file or network access. Each call
 * constructs a new vector, so a caller owns its copy and may change it without affecting later
 * calls. matchHelpTopics reports positions into whatever vector it is given, so for this list
 * position 0 is Quick Start and the numbering follows the order of the entries below. Reordering,
 * adding or removing a chapter shifts every position after it.
 */
#include "app/HelpContent.h"

// The offline user guide. The titles and their order are fixed; each text is a chapter on
// the feature its title names.
std::vector<HelpTopic> builtInHelpTopics()
{
    // Each brace pair is a HelpTopic aggregate, filled in member order: title, then text. The
    // compiler joins adjacent string literals into one text. A "\n\n" starts a new paragraph,
    // while the Quick Start steps are split by single "\n" breaks. Every text is plain ASCII,
    // which the juce::String constructor for narrow literals expects; characters outside ASCII
    // would have to be passed as UTF-8 through juce::CharPointer_UTF8. Titles are searched as well
    // as texts, so renaming a chapter changes which searches find it.
    return {
        { "Quick Start",
          "1. Open Audio / MIDI Settings and choose your audio device on the Audio tab. Press Test to hear a tone on the ticked outputs.\n"
          "2. Drag audio, video or karaoke files onto the setlist, or open Songs & Setlists > Open Song Library... and press Import Track(s).\n"
          "3. Select a song and press Play. Pause holds it, Stop ends it; Move Up and Move Down change a song's place in the set.\n"
          "4. Press Save Setlist and choose Save Setlist... so you can load the set again at the venue.\n"
          "5. Switch to Show Mode for the performance: the screen shows only what you need on stage.\n\n"
          "The setlist is also autosaved a moment after each edit, so a crash or a power cut does not lose it." },
        { "Importing Tracks",
          "Add songs by dragging files from your file manager onto the setlist, or in the Song Library (Songs & Setlists > Open Song Library...) with Import Track(s). "
          "With \"Add imported / created songs to current setlist\" off, imported songs go only into the library.\n\n"
          "Supported: MP3, WAV and M4A audio; MP4 video; CDG karaoke graphics; karaoke ZIP archives, which are unpacked into your ImportedKaraoke folder, "
          "each MP3 in them paired with the CDG file of the same name.\n\n"
          "Files of other types are left out. A ZIP archive that cannot be unpacked safely is refused with a message. Songs without a known length are measured in the background." },
        { "Songs & Setlists",
          "The setlist is the running order of your show. Each row is a song with its own key, tempo, gain, start and end points, sections, notes and MIDI and lighting events.\n\n"
          "Move songs with Move Up and Move Down or by dragging, remove one with Remove Track, and empty the list with Clear Setlist (your files are never deleted).\n\n"
          "Save a setlist with Save Setlist > Save Setlist...; load saved setlists from the Songs & Setlists menu (pinned and recent setlists, Manage Saved Setlists..., "
          "Locate Existing Setlist...). Changes to a loaded setlist are written back to its file." },
        { "Portable Shows",
          "A Portable Show packs a setlist and every media file it needs into one package file (.korvushow), so the show can move to another computer.\n\n"
          "Export it with Save Setlist > Export Portable Show... and copy the package file. On the other machine, Songs & Setlists > Open Portable Show... plays the show "
          "straight from the package; Save Updates then writes your changes back into that package. Import Portable Show to Local Folder... unpacks it into a folder "
          "you choose as an independent setlist." },
        { "Set Time",
          "The header shows the total time of the setlist: the sum of each song's playing length from its start point to its end point, at its tempo.\n\n"
          "Songs whose length is not known yet are measured in the background; the set time updates when they are." },
        { "Playback and Song Selection",
          "Select a song and press Play to start it. Pressing Play on another song while one plays starts the new one.\n\n"
          "Pause holds the song where it is; Play or Resume continues it. Stop ends the song.\n\n"
          "The After Song button of each song decides what happens at its natural end: STOP, or PLAY NEXT. A played song is removed from this run, greyed out "
          "or ticked, as chosen under \"After a song plays\" on the Displays tab of the settings; Reset Played Marks clears the marks." },
        { "Show Mode",
          "Show Mode is the stage view: taller setlist rows, no editing tools. Switch with the Show Mode button or a learned MIDI control.\n\n"
          "In Show Mode operations that could spoil a performance are refused, the Live Extend button appears, and the lyrics and video presentations follow the playing song." },
        { "Performance Controls and Displays",
          "Settings, Displays tab: choose the display for the video and the display for the performer lyrics, and whether each is Disabled, Half screen or Full screen.\n\n"
          "Half screen docks the view on the right half of the display in landscape and on the lower half in portrait, so the main controls stay visible.\n\n"
          "Press Refresh Displays after connecting or removing a screen." },
        { "Smart Mixer - Start Here",
          "The Smart Mixer lets Dazod run a small digital mixer: Midas MR / Behringer XR mixers over the network, or a Behringer FLOW 8 over USB MIDI. "
          "It stores mixer settings with each song, recalls them when the song starts, and designs the vocal effects, sends, dynamics and a backing-track EQ "
          "from the song's analysis. Dazod's own track levels and LUFS stay independent of it.\n\n"
          "Press the Smart Mixer button on the Track panel: OPEN SMART MIXER / EDIT SELECTED SONG... opens the window for the selected song; "
          "BATCH PROCESS SMART FX... designs the effects of a whole setlist.\n\n"
          "The window has four pages, chosen with the buttons along its top: SMART MIXER (mixer, connection and channel strips), SMART BACKING EQ, "
          "SMART FX (once a mixer is chosen) and SMART SINGER + VENUE SETUP. At the bottom, SAVE & CLOSE stores the song's settings, "
          "SEND SONG TO MIXER NOW sends them to the mixer at once, and CANCEL closes without storing.\n\n"
          "First time: choose the mixer and press CONNECT / TEST, set up the singer and the venue once on SMART SINGER + VENUE SETUP, "
          "then design each song's effects on SMART FX." },
        { "Smart Mixer - Connection and Mixer Page",
          "On the SMART MIXER page choose the mixer: \"Off - use Dazod mixer only\", \"Midas MR / Behringer XR - network OSC\" or \"Behringer FLOW 8 - USB MIDI\".\n\n"
          "XR / MR: type the mixer's address in Mixer IP and press CONNECT / TEST; the status line says whether the mixer answered and which model it is. "
          "FLOW 8: choose its port under FLOW 8 MIDI.\n\n"
          "Each source of the song (the track, or each stem of a multitrack song) has a strip: tick External control, pick its MIXER CHANNEL, "
          "choose what INPUT GAIN / TRIM controls, and set the gain, the MIX FADER and MUTE. Turning the gain knob sends it live and LIVE GAIN sends it again at once; "
          "with an XR / MR, CHECK & SET GAIN - 8s watches the channel's meter for 8 seconds while the song plays and sets the gain to suit the song. "
          "Recall fader, Recall mute and Recall gain choose what the song sends when it starts.\n\n"
          "Tick \"Recall mapped mixer settings when song starts\" to have the song's settings sent at every start. ANALYSE AUDIO measures the whole song; "
          "TEST PLAY - KEEPS SONG plays it without removing it from the set, and STOP ends the test." },
        { "Smart Mixer - Smart Singer and Vocal Profiles",
          "Open SMART SINGER + VENUE SETUP. A singer's profile is a measurement of their voice (low, mid and high) and their level, "
          "used for every song; it does not change the vocal gain.\n\n"
          "Make a profile by singing: the capture button reads CALIBRATE VOICE - 12s with an XR / MR mixer, CHOOSE INPUT + SING 12s with a FLOW 8, "
          "and CAPTURE VOICE - CHOOSE INPUT + SING 12s without a mixer (choose the audio input that carries the microphone first). "
          "IMPORT A CAPPELLA... makes a profile from a recording of the voice alone.\n\n"
          "XR / MR: choose the SINGER / PROFILE, the MIC / AUTO GAIN INPUT, the LIVE VOCAL / GATE + COMP CH and the ROUTING "
          "(direct, or a parallel FX channel with its PARALLEL FX FEED CHANNEL), then press SAVE SINGER PROFILE. FLOW 8: choose the VOCAL PROFILE. "
          "Without a mixer, VOCAL PROFILE LIBRARY lists the profiles: tick everyone singing the song, and use NEW VOCAL PROFILE, RENAME SELECTED "
          "and DELETE SELECTED; BACK TO SINGER + VENUE returns." },
        { "Smart Mixer - Venue and Live Space",
          "The venue part of SMART SINGER + VENUE SETUP adapts the designed effect sends and the backing EQ to tonight's room. "
          "Tick \"Use Live Space venue compensation\", then choose a VENUE SOURCE: a built-in estimate of a venue type, or a venue you measured and saved.\n\n"
          "To measure: choose the input that carries the measurement microphone (MEASUREMENT MIXER CH on an XR / MR, DEVICE INPUT CHANNEL of the FLOW 8's USB audio "
          "or any audio interface otherwise), the MIC PROFILE and the MIC / WIRELESS CHAIN, type a NEW MEASURED VENUE NAME and press "
          "MEASURE + SAVE VENUE - XR/MR RTA (3 CLAPS) or SELECT INPUT + MEASURE + SAVE VENUE (3 CLAPS); clap three times when asked. "
          "DELETE SAVED VENUE removes the chosen measured venue.\n\n"
          "AUDIENCE AT PERFORMANCE and the room furnishing correct for a full room, LIVE SPACE TRIM fine-tunes the result, and with an XR / MR "
          "REVERB EQ - WET ONLY shapes only the reverb's return. Changes are saved at once and reach every song's design without a new analysis." },
        { "Smart Mixer - Smart FX",
          "SMART FX designs each song's vocal effects from its tempo and character. The page shows the mixer's effect slots: FX1-FX4 on an XR / MR, "
          "FX1 and FX2 on a FLOW 8. Each slot is \"Off / unused\", \"Auto - reverb\", \"Auto - reverb + delay\" or \"Auto - delays only\".\n\n"
          "Press REPROCESS SELECTED SONG SMART FX: the whole song is analysed, then its effect rack and the vocal dynamics are designed and sent to the mixer. "
          "\"Use Global FX Rack for this song\" shares one rack among songs; \"Recall Global FX Rack with song\" sends it at the song's start. "
          "EDIT SELECTED SONG FX... opens the effect parameters for fine changes; VIEW FX SUMMARY... shows, read-only, the effects chosen for this song "
          "and what the Live Space sends to the mixer.\n\n"
          "Below, the singer's part sets the send of each slot (Use and its amount) for this song.\n\n"
          "For a whole setlist use BATCH PROCESS SMART FX... in the Smart Mixer menu: choose the mixer and the venue, tick "
          "\"Process new / unprocessed songs only (recommended)\" if you wish, and press RUN SMART FX BATCH; STOP AFTER CURRENT SONG ends it. "
          "VIEW SMART FX RESULTS lists the designs of the whole setlist." },
        { "Smart Mixer - Smart Backing EQ",
          "SMART BACKING EQ designs a Performance EQ for the song inside Dazod, so the backing track leaves room for the voice. It is not sent to the mixer.\n\n"
          "Choose the PROCESSING MODE: \"1 - Backing only\", \"2 - Backing + Singer\" (uses the singer's profile) or \"3 - Backing + Singer + Venue\" "
          "(also the Live Space). Press PROCESS SELECTED SONG, or PROCESS PLAYLIST to design every song of the set. "
          "A song that is playing takes its new EQ at once, without a break in the sound.\n\n"
          "Tick \"Use Performance EQ for this song\" to hear it; the A/B button compares, reading A/B: OPTIMISED while the EQ is heard and A/B: ORIGINAL while it is not. "
          "RESET clears the design. The graph shows the layers: ALL, BACKING, SINGER, VENUE and FINAL. EDIT SELECTED SONG EQ fills the window with the graph "
          "of the FINAL points: touch a point and drag it up or down to trim it, by up to 3 dB either way; CLOSE EQ EDIT returns to the page." },
        { "Smart Mixer - Gain, Gate and Compressor",
          "With an XR / MR, AUTO VOCAL GAIN - 10s on the singer's part sets the microphone's gain: stay quiet when asked, then sing for the rest of the ten seconds. "
          "On the SMART MIXER page each strip's CHECK & SET GAIN - 8s sets a source's gain from its meter while the song plays.\n\n"
          "The vocal dynamics (Smart Gate and Smart Compressor) are designed with the song's Smart FX. Tick Include Smart Gate (XR / MR) and "
          "Include Smart Compressor to choose what is designed, and Recall dynamics with song to send them when the song starts.\n\n"
          "Always confirm the gain with a real sound check before the show." },
        { "Smart Mixer - Save, Recall and Send",
          "SAVE & CLOSE stores the song's mixer settings, effects, sends, dynamics and Performance EQ with the song and closes the window; CANCEL closes without storing.\n\n"
          "With \"Recall mapped mixer settings when song starts\" ticked, the song's settings go to the mixer every time it starts, in the background, "
          "so the song never waits for the mixer; a recall that fails is shown under the header.\n\n"
          "SEND SONG TO MIXER NOW sends the song's channel settings, effect rack, singer sends and dynamics, with the current Live Space, at once: use it to test. "
          "The Smart Backing EQ lives inside Dazod and is not sent." },
        { "Pre-Show Check",
          "The Pre-Show Check runs the complete performance system before the audience arrives: songs play with their MIDI, lighting, lyrics and video exactly as in the show, "
          "but played songs stay in the setlist: they are not removed, greyed out or ticked. An amber banner under the header shows that the check is on.\n\n"
          "Press Pre-Show Check to start it; the button then reads Exit Check. Press Exit Check to end it: playback stops and the song selected when the check began "
          "is selected again. The check cannot start while intermission music plays." },
        { "Song Notes and Lyrics",
          "Each song has notes: lyrics, chords or reminders. They show in the middle of the main screen and, with a lyrics display set, on the performer screen.\n\n"
          "Find Lyrics searches the LRCLIB lyrics service for the song, only when you press Search." },
        { "Lyrics Auto Scroll",
          "Tick Auto Scroll and the song's notes scroll while the song plays. Delay holds the lyrics at the top for some seconds first; "
          "a Speed of 100% reaches the end of the lyrics at the end of the song.\n\n"
          "Top returns the notes to the top. Text Size is kept per song, so set it readable from where you stand." },
        { "Track Loudness and Target LUFS",
          "Analyse Track measures the selected song's loudness in LUFS and its peak; Analyse Playlist does every song in the set. Each analysed song's gain is then set "
          "so it plays at the Target LUFS, so every song sounds equally loud.\n\n"
          "The measurement runs in the background; while the playlist is analysed its button reads Cancel Analysis and stops it." },
        { "Peak Safe Limiter",
          "The peak-safe limiter keeps the output below full scale after key, tempo, EQ and gain changes, so raising a quiet song never clips.\n\n"
          "Leave it on unless you know your chain has its own limiter. Its switch is on the Track panel." },
        { "Key and Tempo",
          "Change a song's key by up to three semitones up or down and its tempo from 80 to 120 percent.\n\n"
          "Tempo does not change the key and the key does not change the tempo. Settings are stored with the song." },
        { "Song Timeline, Start / End & Live Extend",
          "Start / End sets where a song begins and ends: skip a long intro or fade. Sections opens the Song Timeline, where you "
          "mark the parts of the song and tick Live Extend for the ones you may want to repeat.\n\n"
          "Live Extend arms one extra repeat of the current section: in Show Mode, while the song plays in a Live Extend section, press Live Extend (or its learned MIDI control). "
          "The button shows the section's name with +1, and when the song reaches the end of the section it jumps back to the section's start once. Press again before the jump to cancel; "
          "in a section without Live Extend the button does nothing." },
        { "Track Info",
          "The TRACK INFO panel shows the selected song: its name, file type, sample rate, channels and measured loudness (LUFS), the MIDI destinations of its events "
          "and its lighting cue, with the output level meters beside them.\n\n"
          "Use it to check a song before the show." },
        { "MIDI Program Changes",
          "A song can send a program change when it starts, to switch presets on keyboards, effects or lights.\n\n"
          "On the MIDI / OSC Lighting tab choose the destination, enter the program number and press Set PC. Leave the number blank and press Set PC to remove it." },
        { "Network MIDI Between Devices",
          "Network MIDI sends and receives MIDI over the network. Set up Receive and Send routes on the Network MIDI tab of the settings.\n\n"
          "Both computers must be on the same network; each route page shows whether the route's device is present." },
        { "MIDI CC Automation",
          "Record CC captures controller moves while the song plays and replays them at the same times every time the song plays.\n\n"
          "The recording is stored beside the song in a .cc.txt file." },
        { "MIDI Note Automation",
          "Record or import MIDI notes for a song: they are sent in time with the music to the note output route.\n\n"
          "Import a monophonic MIDI file as a target line for a harmoniser or vocal processor." },
        { "MIDI Learn",
          "MIDI Learn lets a pedal or controller run Dazod: Play, Stop, Previous, Next, Blackout, Show/Edit Mode, Panic and Live Extend.\n\n"
          "On the MIDI Learn tab of the settings press the action's Learn button (Learn Play, Learn Stop...), then move the control. The assignment is stored in the settings." },
        { "MIDI Input and Output Routes",
          "Routes are named connections to MIDI devices: inputs, outputs, note outputs and lighting outputs, each with its channel.\n\n"
          "Set them up on the MIDI I/O, Note Outputs and Lighting tabs. A song's events go to routes by name, so a setlist works with different devices." },
        { "Lighting Control",
          "Dazod sends lighting cues over MIDI (note, program change or control change) or OSC when a song or a section starts, or plays back lighting recorded with the song "
          "(Record Lighting, stored beside the song in a .lighting.txt file).\n\n"
          "Choose Single Cue or Recorded Automation on the MIDI / OSC Lighting tab. A learned Blackout control sends the blackout value set in the lighting settings." },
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
          "the song has a cue. Press Test Route on the Lighting tab of the settings to check the connection." },
        { "Multitrack Builder",
          "The multitrack builder makes a song from separate stems (drums, bass, keys, click...): Create Multitrack Song in the Song Library, or Edit Multitrack on the Track panel "
          "for the selected song. Add the stem files (WAV, MP3, AIFF or FLAC) and set each stem's output, gain, mute and solo; they play together, aligned.\n\n"
          "After a seek every stem waits until all of them have their audio, so they never drift apart." },
        { "Multitrack Routing",
          "Multitrack Routing on the Track panel sends each stem of the selected multitrack song to its own output: for example the click only to your in-ear monitors. "
          "Gain, mute and solo are set in the multitrack builder.\n\n"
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
          "The intermission player plays a separate playlist between sets, with crossfades, while the show setlist waits. Open it with Intermission Music in the header: "
          "Start Intermission, Pause, Next and Talk Over (which ducks the music for an announcement) run it.\n\n"
          "Stop intermission music (and let it fade out) before starting a show song." },
        { "Intermission Audio and Crossfade",
          "On the Global Audio tab of the Intermission Music window set Smooth Crossfade and its Fade time, the Master volume and the Target LUFS. "
          "Analysed tracks get a gain toward that target so the music stays even; fine-tune a track's gain on the Track Audio tab." },
        { "Intermission BPM and Tempo Match",
          "Find a track's tempo with Detect BPM, Tap BPM or Analyse All. With Tempo Match on, each track's speed is eased, within the chosen strength, "
          "toward the tempo of the track before it; Bridge BPM Gap meets both tracks halfway." },
        { "Intermission MIDI and Lighting",
          "Each intermission track can send a MIDI cue when it starts (Track Lighting tab), and the intermission as a whole a start and a stop cue (Global MIDI tab), "
          "for lights or effects during the break.\n\n"
          "The cues go out on the lighting routes of the settings, so check those routes before the show." },
        { "Troubleshooting - No Sound",
          "Checklist: the Audio tab shows a working device; the right outputs are ticked; Test plays a tone; the song's gain is not at its lowest; "
          "the mixer channel is up. If the device disappeared, choose it again on the Audio tab." },
        { "Troubleshooting - MIDI Not Responding",
          "Checklist: the device is connected and its route enabled; the channels match; the route's Status on its settings page says its device is there (Check Route or Test Route checks it). "
          "Reconnect the device and reopen the settings window to refresh the lists." },
        { "Troubleshooting - Lyrics",
          "No lyrics on the performer screen? Check that Show Mode is on or a song plays, the lyrics mode is not Disabled, the lyrics display is the right one, "
          "and the song has notes." },
        { "Settings - General and Legal",
          "General tab: About Dazod shows the version; Check for Updates asks the update server set in the settings, over https only (none is set in this build, and then no check is made).\n\n"
          "Legal tab: the licence agreement, privacy policy, diagnostics notice and third-party notices, each with Copy Text." },
        { "Current Dazod Feature Guide",
          "This version plays setlists of audio, karaoke, video and multitrack songs with key, tempo and loudness control, saves and loads setlists and Portable Shows, "
          "shows lyrics and video on chosen displays, works with MIDI and lighting routes and plays intermission music.\n\n"
          "The Smart Mixer (the Smart Mixer button on the Track panel) runs a Midas MR / Behringer XR or a Behringer FLOW 8 mixer: per-song recall, "
          "Smart FX, singer profiles, venue compensation, vocal gain and dynamics, and the Smart Backing EQ inside Dazod. See the Smart Mixer chapters." },
        { "Beta Testing and Bug Reports",
          "Found a problem? Write down what you did, what you expected and what happened, and keep your setlist file with it.\n\n"
          "No bug-report or support address is configured for this build (the Legal tab says so), so hand the notes to whoever gave you this copy. "
          "This version sends no diagnostics by itself." },
        { "A Good Live-Show Workflow",
          "1. At home: build and save the setlist, analyse loudness, set keys, tempos and cues.\n"
          "2. At the venue: choose the audio device, run the Pre-Show Check, check displays and MIDI.\n"
          "3. On stage: Show Mode, play, and let After Song carry you through the set.\n"
          "4. Between sets: intermission music.\n"
          "5. Afterwards: save the setlist with any changes." },
    };
}
