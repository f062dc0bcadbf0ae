import sys
def edit(p, pairs):
    s=open(p).read()
    for old,new in pairs:
        if old not in s:
            print("MISSING in",p,":",old[:90]); sys.exit(1)
        s=s.replace(old,new,1)
    open(p,'w').write(s)

edit('src/app/MainComponent.h',[
 ('#include "app/MainScreenLayout.h"\n','#include "app/MainScreenLayout.h"\n#include "app/TransportBar.h"\n'),
 ('''    IconTextButton undockVideoButton { "Undock Video Window" }, settingsButton { "Audio / MIDI Settings" },
                   helpButton { "Help" }, playButton { "Play" }, pauseButton { "Pause" }, stopButton { "Stop" },
''','''    IconTextButton settingsButton { "Audio / MIDI Settings" }, helpButton { "Help" },
'''),
 ('''                   moveUpButton { "Move Up" }, moveDownButton { "Move Down" }, recordCcButton { "Record CC" },''',
  '''                   recordCcButton { "Record CC" },'''),
 ('''                   songNotesButton { "Song Notes" }, recordNotesButton { "Record / Import Notes..." },''',
  '''                   recordNotesButton { "Record / Import Notes..." },'''),
 ('''sectionsButton { "Sections" }, liveExtendButton { "Live Extend" },''','''sectionsButton { "Sections" },'''),
 ('''    juce::TextButton maestroShowButton { "Maestro Show..." };
''','''    juce::TextButton maestroShowButton { "Maestro Show..." };
    TransportBar transportBar;
'''),
])

edit('src/app/MainComponentControls.cpp',[
 ('''    setUpIconButton (undockVideoButton, "external-link.svg", "Undock Video", white, darkBlueBackground,
                     [this] { toggleVideoDocking(); });
''','''    transportBar.onUndockVideo = [this] { toggleVideoDocking(); };
'''),
 ('''    setUpIconButton (playButton, "play.svg", "Play Selected / Resume paused playback",
                     juce::Colour (0xffe1ffeb), juce::Colour (0xff187a3c), [this]
    {''','''    transportBar.onPlay = [this]
    {'''),
 ('''            startPlaylistItem(); // the selected row, also while another song plays
    });
    setUpIconButton (pauseButton, nullptr, "Pause / Resume without resetting playback, MIDI, lighting or video",
                     juce::Colour (0xffffe18c), juce::Colour (0xff735a14), [this]
    {''','''            startPlaylistItem(); // the selected row, also while another song plays
    };
    transportBar.onPause = [this]
    {'''),
 ('''            togglePauseResume();
    });
    setUpIconButton (stopButton, "square.svg", "Stop", juce::Colour (0xffe66e5a), defaultButtonBackground, [this]
    {
        if (! intermissionPlayer.isActive())
            stopPlayback();
    });''','''            togglePauseResume();
    };
    transportBar.onStop = [this]
    {
        if (! intermissionPlayer.isActive())
            stopPlayback();
    };'''),
 ('''    setUpIconButton (moveUpButton, "chevron-up.svg", "Move Up", white, darkBlueBackground, [this]
    {
        if (const int row = getSelectedRow(); row > 0)
            movePlaylistItem (row, row - 1);
    });
    setUpIconButton (moveDownButton, "chevron-down.svg", "Move Down", white, darkBlueBackground, [this]
    {
        if (const int row = getSelectedRow(); row >= 0 && row + 1 < playlist.size())
            movePlaylistItem (row, row + 1);
    });''','''    transportBar.onMoveUp = [this]
    {
        if (const int row = getSelectedRow(); row > 0)
            movePlaylistItem (row, row - 1);
    };
    transportBar.onMoveDown = [this]
    {
        if (const int row = getSelectedRow(); row >= 0 && row + 1 < playlist.size())
            movePlaylistItem (row, row + 1);
    };'''),
 ('''    setUpIconButton (songNotesButton, nullptr, "Show Song Notes for the selected song", white, darkBlueBackground, [this]
    {
        songNotesShown = ! songNotesShown;
        updateSongNotesPanel();
        if (songNotesShown && ! songPlaying && ! songPaused)
            resetSongNotesScroll();
    });
    songNotesButton.setIcon (createSongNotesIconDrawable());
''','''    transportBar.onSongNotes = [this]
    {
        songNotesShown = ! songNotesShown;
        updateSongNotesPanel();
        if (songNotesShown && ! songPlaying && ! songPaused)
            resetSongNotesScroll();
    };
'''),
 ('''    setUpIconButton (liveExtendButton, nullptr,
                     "Arm one extra repeat of the current live-extend section. The jump occurs at the section boundary.",
                     white, defaultButtonBackground, [this] { toggleLiveExtend(); });
''','''    transportBar.onLiveExtend = [this] { toggleLiveExtend(); };
'''),
 ('''             &undockVideoButton, &settingsButton, &helpButton, &playButton, &pauseButton, &stopButton,''',
  '''             &settingsButton, &helpButton, &transportBar,'''),
 ('''&removeTrackButton, &moveUpButton,
             &moveDownButton, &recordCcButton,''','''&removeTrackButton,
             &recordCcButton,'''),
 ('''&smartMixerButton, &songNotesButton, &recordNotesButton,''','''&smartMixerButton, &recordNotesButton,'''),
 ('''             &liveExtendButton, &songColourButton, &afterSongButton,''','''             &songColourButton, &afterSongButton,'''),
])

edit('src/app/MainComponentLayout.cpp',[
 ('''        { C::playButton, &playButton }, { C::pauseButton, &pauseButton }, { C::stopButton, &stopButton },
        { C::moveUpButton, &moveUpButton }, { C::moveDownButton, &moveDownButton },
        { C::undockVideoButton, &undockVideoButton }, { C::songNotesButton, &songNotesButton },
        { C::liveExtendButton, &liveExtendButton },''','''        // the transport row, placed by the transport bar
        { C::playButton, nullptr }, { C::pauseButton, nullptr }, { C::stopButton, nullptr },
        { C::moveUpButton, nullptr }, { C::moveDownButton, nullptr },
        { C::undockVideoButton, nullptr }, { C::songNotesButton, nullptr },
        { C::liveExtendButton, nullptr },'''),
 ('''    for (const auto& [id, component] : controls)''','''    transportBar.place (layout);
    for (const auto& [id, component] : controls)'''),
])

edit('src/app/MainComponentShowMode.cpp',[
 ('''    for (auto* c : std::initializer_list<juce::Component*> { &playButton, &pauseButton, &stopButton })
        c->setVisible (true);
    liveExtendButton.setVisible (showMode);
    for (auto* c : std::initializer_list<juce::Component*> { &moveUpButton, &moveDownButton, &undockVideoButton,
                                                              &playlistBox,''','''    transportBar.setShowMode (showMode);
    for (auto* c : std::initializer_list<juce::Component*> { &playlistBox,'''),
])

edit('src/playback/MainComponentTransport.cpp',[
 ('''    liveExtendButton.setText (liveExtendLabel);''','''    transportBar.showLiveExtendText (liveExtendLabel);'''),
 ('''    liveExtendButton.setText ("Live Extend");''','''    transportBar.showLiveExtendText ("Live Extend");'''),
 ('''    pauseButton.setText (resume ? "Resume" : "Pause");
    pauseButton.setColours (juce::Colour (0xffffe18c), juce::Colour (resume ? 0xff187a3c : 0xff735a14));
    pauseButton.setEnabled (songPlaying || songPaused || (intermissionActive && ! intermissionPlayer.isFadingOut()));''',
  '''    transportBar.showPauseState (resume, songPlaying || songPaused || (intermissionActive && ! intermissionPlayer.isFadingOut()));'''),
 ('''    stopButton.setEnabled (! intermissionActive);
    stopButton.setTooltip (intermissionActive ? "Show Stop is disabled during Intermission Music. Use Stop Intermission."
                                              : "Stop");''','''    transportBar.showStopState (intermissionActive);'''),
])
edit('src/app/MainComponentTimer.cpp',[
 ('''                liveExtendButton.setText (label);''','''                transportBar.showLiveExtendText (label);'''),
])
edit('tests/support/MainScreenTestAccess.h',[
 ('IconTextButton& moveUpButton() { return main.moveUpButton; }','IconTextButton& moveUpButton() { return main.transportBar.getMoveUpButton(); }'),
 ('IconTextButton& moveDownButton() { return main.moveDownButton; }','IconTextButton& moveDownButton() { return main.transportBar.getMoveDownButton(); }'),
 ('IconTextButton& pauseButton() { return main.pauseButton; }','IconTextButton& pauseButton() { return main.transportBar.getPauseButton(); }'),
 ('''{ "Play", &main.playButton }, { "Pause", &main.pauseButton }, { "Stop", &main.stopButton },''',
  '''{ "Play", &main.transportBar.getPlayButton() }, { "Pause", &main.transportBar.getPauseButton() },
                 { "Stop", &main.transportBar.getStopButton() },'''),
 ('''{ "Live Extend", &main.liveExtendButton }, { "Move Up", &main.moveUpButton },''','''{ "Live Extend", &main.transportBar.getLiveExtendButton() }, { "Move Up", &main.transportBar.getMoveUpButton() },'''),
 ('''{ "Move Down", &main.moveDownButton }, { "Undock Video", &main.undockVideoButton },''','''{ "Move Down", &main.transportBar.getMoveDownButton() }, { "Undock Video", &main.transportBar.getUndockVideoButton() },'''),
])
