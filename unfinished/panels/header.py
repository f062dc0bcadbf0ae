import re
root='/work/wt-panels/'
def edit(path, pairs):
    p=root+path; s=open(p).read()
    for a,b in pairs:
        assert s.count(a)==1, (path,a)
        s=s.replace(a,b)
    open(p,'w').write(s)

edit('src/app/MainComponent.h', [
 ('#include "app/BottomPanel.h"\n', '#include "app/BottomPanel.h"\n#include "app/HeaderBar.h"\n'),
 ('''    // Header and setlist column controls. audioStatusLabel is the header status text (kept
    // empty); midiStatusLabel is the transparent label that keeps header clicks from the
    // position-bar handling; playStateLabel shows the selected song above the middle column.
    juce::Label audioStatusLabel, midiStatusLabel, playStateLabel;
''','''    // The header band, its buttons and status pills, and the Pre-Show Check banner
    HeaderBar headerBar;

    // Setlist column controls; playStateLabel shows the selected song above the middle column.
    juce::Label playStateLabel;
'''),
 ('''    IconTextButton undockVideoButton { "Undock Video Window" }, settingsButton { "Audio / MIDI Settings" },
                   helpButton { "Help" }, playButton { "Play" },''','''    IconTextButton undockVideoButton { "Undock Video Window" }, playButton { "Play" },'''),
 ('''                   showModeButton { "Show Mode" }, expandSetlistButton { "Expand Setlist" },
                   preShowCheckButton { "Pre-Show Check" },
                   songNotesButton''','''                   expandSetlistButton { "Expand Setlist" }, songNotesButton'''),
 ('''    juce::Rectangle<int> positionBarArea, trackInfoPanelArea, headerCaptionArea, preShowBannerArea,
                         setlistPanelArea, notesPanelArea;''','''    juce::Rectangle<int> positionBarArea, trackInfoPanelArea, setlistPanelArea, notesPanelArea;'''),
 ('''    IconTextButton intermissionButton { "Intermission Music" };
''',''),
 ('''    void drawHeader (juce::Graphics&);
    void drawHeaderStatusPill (juce::Graphics&, juce::Rectangle<int>& remaining, const juce::String& label, int status, const char* missingText);
''',''),
 ('''    void wireBottomPanel();
''','''    void wireBottomPanel();
    void wireHeaderBar();
    juce::String getSetTimeText() const;
'''),
])

edit('src/app/MainComponentControls.cpp', [
 ('''    setUpIconButton (settingsButton, "settings.svg", "Settings", white, defaultButtonBackground,
                     [this] { openSettingsWindow(); });
    setUpIconButton (helpButton, "circle.svg", "Open the offline Dazod user guide",
                     juce::Colour (0xff8fd3ff), defaultButtonBackground, [this] { openHelpWindow(); });
''',''),
 ('''    setUpIconButton (showModeButton, "theater.svg", "Show Mode", white, selectedTabBackground,
                     [this] { setShowMode (! showMode); });
''',''),
 ('''    setUpIconButton (preShowCheckButton, "circle.svg", "Run the complete performance system without removing played tracks",
                     juce::Colour (0xffffb020), juce::Colour (0xff30230c), [this] { setPreShowCheck (! preShowCheckActive); });
    setUpIconButton (intermissionButton, "music.svg", "Open the separate Intermission Music playlist and playback controls",
                     juce::Colour (0xff8fd3ff), juce::Colour (0xff183b55), [this] { openIntermissionWindow(); });
''',''),
 ('''    wireBottomPanel();
''','''    wireHeaderBar();
    wireBottomPanel();
'''),
 ('''    setUpLabel (audioStatusLabel, {}, juce::Justification::centredRight, 0.58f, juce::Font (12.5f));
''',''),
 ('''    midiStatusLabel.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
''',''),
 ('''             &audioStatusLabel, &midiStatusLabel, &playStateLabel, &playlistBox, &dropHintLabel,
             &undockVideoButton, &settingsButton, &helpButton, &playButton, &pauseButton, &stopButton,''',
  '''             &headerBar, &playStateLabel, &playlistBox, &dropHintLabel,
             &undockVideoButton, &playButton, &pauseButton, &stopButton,'''),
 ('''             &moveDownButton, &showModeButton,
             &expandSetlistButton, &preShowCheckButton, &songNotesButton, &bottomPanel,''','''             &moveDownButton,
             &expandSetlistButton, &songNotesButton, &bottomPanel,'''),
 ('''&trackInfoTooltipLabel, &intermissionButton })''','''&trackInfoTooltipLabel })'''),
])

edit('src/app/MainComponentLayout.cpp', [
 ('''    headerCaptionArea = layout.headerCaptionArea;
    preShowBannerArea = layout.preShowBannerArea;
''',''),
 ('''        { C::showModeButton, &showModeButton }, { C::helpButton, &helpButton }, { C::settingsButton, &settingsButton },
        { C::preShowCheckButton, &preShowCheckButton }, { C::intermissionButton, &intermissionButton },
        { C::headerClickLabel, &midiStatusLabel },
''',''),
 ('''    bottomPanel.applyLayout (layout);''','''    headerBar.applyLayout (layout, getWidth(), getHeight());
    bottomPanel.applyLayout (layout);'''),
])

p=root+'src/app/MainComponentPaint.cpp'; s=open(p).read()
i=s.index('''    // Most repaints are the meters and the position bar: skip what lies outside the clip.
    if (g.clipRegionIntersects ({ 0, 0, W, juce::jmin (H, 64) }))''')
j=s.index('''    drawPanels (g);''', i)
s=s[:i]+s[j:]
s=s.replace('''    const int W = getWidth(), H = getHeight();

    g.setGradientFill''','''    const int H = getHeight();

    g.setGradientFill''')
i=s.index('void MainComponent::drawHeader (juce::Graphics& g)')
j=s.index('void MainComponent::drawPanels')
s=s[:i]+'''juce::String MainComponent::getSetTimeText() const
{
    if (playlist.isEmpty())
        return "Set Time: 0:00";
    if (durationScanRunning || hasItemsNeedingDurationScan())
        return "Set Time: Calculating...";

    auto setTime = "Set Time: " + formatSetTime (computeSetTimeSeconds());
    for (const auto& item : playlist)
        if (item.durationSeconds < 0.0)
        {
            setTime << "+";
            break;
        }
    return setTime;
}

'''+s[j:]
s=s.replace('''const juce::String wordmark { "Dazod" };

''','')
open(p,'w').write(s)

edit('src/app/MainComponentShowMode.cpp', [
 ('''    showModeButton.setText (showMode ? "Edit Mode" : "Show Mode");
    showModeButton.iconColour = showMode ? juce::Colours::white : juce::Colour (0xff50aaf0);
    showModeButton.repaint();

    for (auto* c : { &saveSetlistButton, &settingsButton, &helpButton })
        c->setVisible (! showMode);
''','''    headerBar.setShowMode (showMode);
    saveSetlistButton.setVisible (! showMode);
'''),
 ('''    showModeButton.setVisible (true);
''',''),
 ('''    preShowCheckButton.setVisible (true);
    intermissionButton.setVisible (true);
''',''),
])

edit('src/playback/MainComponentTransport.cpp', [
 ('''        preShowCheckButton.setText ("Exit Check");
        preShowCheckButton.setColours (juce::Colour (0xffffd166), juce::Colour (0xff8a5200));
''','''        headerBar.showPreShowCheck (true);
'''),
 ('''        preShowCheckButton.setText ("Pre-Show Check");
        preShowCheckButton.setColours (juce::Colour (0xffffb020), juce::Colour (0xff30230c));
''','''        headerBar.showPreShowCheck (false);
'''),
])
for f in ['src/playback/MainComponentDurations.cpp','src/setlist/MainComponentSetlistFiles.cpp']:
    p=root+f; s=open(p).read()
    s=s.replace('self->repaint (self->headerCaptionArea);','self->headerBar.repaintCaption();').replace('repaint (headerCaptionArea);','headerBar.repaintCaption();')
    open(p,'w').write(s)

p=root+'tests/support/MainScreenTestAccess.h'; s=open(p).read()
for n in ['showModeButton','settingsButton','helpButton','preShowCheckButton','intermissionButton']:
    s=re.sub(r'\bmain\.'+n+r'\b','main.headerBar.'+n,s)
s=s.replace('return { &main.bottomPanel,','return { &main.headerBar, &main.bottomPanel,')
open(p,'w').write(s)

p=root+'src/app/MainComponentPanels.cpp'; s=open(p).read()
s+='''
void MainComponent::wireHeaderBar()
{
    auto& actions = headerBar.actions;
    actions.settings = [this] { openSettingsWindow(); };
    actions.help = [this] { openHelpWindow(); };
    actions.showMode = [this] { setShowMode (! showMode); };
    actions.preShowCheck = [this] { setPreShowCheck (! preShowCheckActive); };
    actions.intermission = [this] { openIntermissionWindow(); };

    auto& sources = headerBar.sources;
    sources.caption = [this] { return currentSetCaption; };
    sources.setTime = [this] { return getSetTimeText(); };
    sources.audioStatus = [this] { return audioStatus; };
    sources.midiStatus = [this] { return midiStatus; };
    sources.preShowCheckActive = [this] { return preShowCheckActive; };
}
'''
open(p,'w').write(s)
