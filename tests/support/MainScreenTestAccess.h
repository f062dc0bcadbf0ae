#pragma once

#include "app/MainComponent.h"

#include <vector>

// Puts the whole main screen in a known state for screenshots, painting checks and the
// painting benchmark, and names the screen-wide sets of controls the mode tests walk.
class MainScreenTestAccess
{
public:
    explicit MainScreenTestAccess (MainComponent& c) : main (c) {}

    void loadSetlist (const juce::Array<juce::File>& files)
    {
        auto& songs = main.getPlaylist();
        for (auto& file : files)
        {
            MainComponent::PlaylistItem item;
            item.path = file;
            item.displayName = file.getFileNameWithoutExtension();
            item.durationSeconds = 200.0 + 17.0 * songs.size();
            songs.add (item);
        }
        main.getPlaylistBox().updateContent();
        main.getSetlistPanel().dropHintLabel.setVisible (songs.isEmpty());
        main.refreshHeaderBar();
    }

    void showPlaying (int row)
    {
        auto& services = main.getServices();
        auto& item = main.getPlaylist().getReference (row);
        item.trimStart = 6.0;
        item.trimEnd = item.durationSeconds - 12.0;
        for (auto [name, time, extend] : { std::tuple { "Verse", 30.0, false }, std::tuple { "Chorus", 75.0, true },
                                           std::tuple { "Bridge", 140.0, false } })
        {
            PlaylistSection section;
            section.name = name;
            section.timeSeconds = time;
            section.liveExtend = extend;
            item.sections.add (section);
        }

        main.getPlaylistBox().selectRow (row);
        services.show.setPlayingIndex (row);
        services.showPlayer.setPlayingFlag (true);
        services.showPlayer.setSongLengthSeconds (item.durationSeconds);
        services.showPlayer.setPlayedSeconds (services.showPlayer.getSongLengthSeconds() * 0.37);
        services.audioEngine.setOutputPeaks (0.5f, 0.9f);
        services.trackInfo.texts = { item.displayName, "Audio (WAV)", "44100 Hz", "2",
                                     "-14.2 LUFS", "Keys\tPC 12\nLights\tPC 4", "Single Cue 7" };
        main.getSetlistFiles().setCurrentSetName ("Friday Show");
        services.audioDevices.audioStatus = 1;
        main.refreshHeaderBar();
        main.updateTimeDisplay();
    }

    // A bounded wait until every format probe has reported back.
    bool waitForTrackInfoProbes()
    {
        auto& trackInfo = main.getServices().trackInfo;
        for (int i = 0; i < 2000 && trackInfo.getNumProbesQueued() > 0; ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        return trackInfo.getNumProbesQueued() == 0;
    }

    void selectTab (int tab)
    {
        auto& bottom = main.getBottomPanel();
        (tab == 0 ? bottom.trackTabButton : bottom.midiLightingTabButton).onClick();
    }

    // A marker grabbed and dragged on the position bar, as the mouse does it.
    void dragTrimMarker (int which, int x, bool commit) { main.getServices().startEndEditor.grabTrimMarker (which); main.dragStartEndMarker (x, commit); }
    void dragSection (int index, int x, bool commit) { main.getServices().startEndEditor.grabSection (index); main.dragSectionMarker (x, commit); }

    // The controls whose visibility the mode switch sets, by name.
    std::vector<std::pair<juce::String, juce::Component*>> modeControls()
    {
        auto& setlist = main.getSetlistPanel();
        auto& transport = main.getTransportBar();
        auto& header = main.getHeaderBar();
        auto& bottom = main.getBottomPanel();
        auto& strip = main.getPositionStrip();
        return { { "Save Setlist", &setlist.saveSetlistButton }, { "Settings", &header.settingsButton },
                 { "Help", &header.helpButton }, { "Track tab", &bottom.trackTabButton },
                 { "MIDI tab", &bottom.midiLightingTabButton }, { "Volume", &bottom.track.songGainSlider },
                 { "Song Colour", &bottom.track.songColourButton }, { "Set PC", &bottom.midiLighting.setProgramChangeButton },
                 { "Play", &transport.playButton }, { "Pause", &transport.pauseButton }, { "Stop", &transport.stopButton },
                 { "Live Extend", &transport.liveExtendButton }, { "Move Up", &transport.moveUpButton },
                 { "Move Down", &transport.moveDownButton }, { "Undock Video", &transport.undockVideoButton },
                 { "Setlist", &setlist.playlistBox }, { "Position", &strip.getPositionLabel() }, { "Length", &strip.getLengthLabel() },
                 { "Songs & Setlists", &setlist.songsSetlistsButton }, { "Clear Setlist", &setlist.clearSetlistButton },
                 { "Remove Track", &setlist.removeTrackButton }, { "Show Mode", &header.showModeButton },
                 { "Expand Setlist", &setlist.expandSetlistButton }, { "Pre-Show Check", &header.preShowCheckButton },
                 { "Intermission", &header.intermissionButton } };
    }

    // The child panels whose own children are the screen's controls.
    std::vector<juce::Component*> panels()
    {
        auto& middle = main.getMiddlePanel();
        auto& bottom = main.getBottomPanel();
        return { &main.getHeaderBar(), &middle, &middle.songNotes, &bottom, &bottom.track, &bottom.midiLighting,
                 &main.getSetlistPanel(), &main.getTransportBar() };
    }

private:
    MainComponent& main;
};
