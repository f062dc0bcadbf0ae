import re,sys
def edit(p, pairs):
    s=open(p).read()
    for old,new in pairs:
        if old not in s:
            print("MISSING in",p,":",old[:80]); sys.exit(1)
        s=s.replace(old,new)
    open(p,'w').write(s)

edit('src/app/MainComponent.h',[
 ('#include "timeline/StartEndEditor.h"\n','#include "timeline/PositionStrip.h"\n#include "timeline/StartEndEditor.h"\n'),
 ('''    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
''','''    void paint (juce::Graphics&) override;
    void resized() override;
'''),
 ('juce::Rectangle<int> getPositionBarArea() const noexcept { return positionBarArea; }','juce::Rectangle<int> getPositionBarArea() const noexcept { return positionStrip.getBarArea(); }'),
 ('juce::String getPositionText() const { return positionLabel.getText(); }','juce::String getPositionText() const { return positionStrip.getPositionText(); }'),
 ('juce::String getLengthText() const { return lengthLabel.getText(); }','juce::String getLengthText() const { return positionStrip.getLengthText(); }\n    PositionStrip& getPositionStrip() noexcept { return positionStrip; }'),
 ('    bool positionSeekDragActive = false;\n',''),
 ('    juce::Rectangle<int> positionBarArea, trackInfoPanelArea,','    juce::Rectangle<int> trackInfoPanelArea,'),
 ('''    bool positionBarDragging = false;
    juce::Label positionLabel, lengthLabel;
''','''    PositionStrip positionStrip { playlist, startEndEditor };
'''),
 ('    void wireStartEndEditor();\n','    void wireTimeline();\n'),
 ('    void drawPositionBar (juce::Graphics&);\n',''),
])
edit('src/app/MainComponent.cpp',[('    wireStartEndEditor();\n','    wireTimeline();\n')])
edit('src/app/MainComponentLayout.cpp',[
 ('    positionBarArea = layout.positionBarArea;\n','    positionStrip.place (layout.positionBarArea, layout[ScreenControl::positionLabel], layout[ScreenControl::lengthLabel]);\n'),
 ('{ C::positionLabel, &positionLabel }, { C::lengthLabel, &lengthLabel },','{ C::positionLabel, nullptr }, { C::lengthLabel, nullptr },   // placed by the strip'),
])
edit('src/app/MainComponentControls.cpp',[
 ('''    setUpLabel (positionLabel, {}, juce::Justification::centredLeft, 0.82f);
    setUpLabel (lengthLabel, {}, juce::Justification::centredRight, 0.82f);
''',''),
 ('&positionLabel, &lengthLabel, &trackInfoTooltipLabel,','&positionStrip, &trackInfoTooltipLabel,'),
])
edit('src/app/MainComponentShowMode.cpp',[('&playlistBox, &positionLabel, &lengthLabel,','&playlistBox, &positionStrip,')])
edit('src/playback/MainComponentKeyTempo.cpp',[
 ('    lengthLabel.setText (PlaybackTimes::formatMinutesSeconds (songLengthSeconds), juce::dontSendNotification);','    positionStrip.setLengthText (PlaybackTimes::formatMinutesSeconds (songLengthSeconds));'),
])
edit('src/playback/MainComponentPosition.cpp',[
 ('''    if (positionLabel.getText() != elapsed)
        positionLabel.setText (elapsed, juce::dontSendNotification);
    if (lengthLabel.getText() != length)
        lengthLabel.setText (length, juce::dontSendNotification);
''','''    positionStrip.setTimes (elapsed, length);
'''),
 ('    if (songLengthSeconds <= 0.0 || positionBarArea.getWidth() < 1)','    if (songLengthSeconds <= 0.0 || getPositionBarArea().getWidth() < 1)'),
 ('    const auto bar = positionBarArea;\n','    const auto bar = getPositionBarArea();\n'),
])
edit('src/setlist/MainComponentSetlistEditing.cpp',[
 ('''    positionLabel.setText ("0:00", juce::dontSendNotification);
    lengthLabel.setText ("0:00", juce::dontSendNotification);
''','''    positionStrip.setTimes ("0:00", "0:00");
'''),
])
edit('src/app/MainComponentTimer.cpp',[
 ('if (songPlaying && ! positionBarDragging && ! positionSeekDragActive && validRow)','if (songPlaying && ! positionStrip.isSeekDragging() && validRow)'),
])
edit('src/app/MainComponentOperations.cpp',[
 ('startEndEditor.dragStartEndMarker (x, commit, { positionBarArea.getX(), positionBarArea.getWidth() });','startEndEditor.dragStartEndMarker (x, commit, positionStrip.getBarGeometry());'),
 ('startEndEditor.dragSectionMarker (x, commit, { positionBarArea.getX(), positionBarArea.getWidth() });','startEndEditor.dragSectionMarker (x, commit, positionStrip.getBarGeometry());'),
])
# every remaining repaint of the bar's area
import subprocess
for p in subprocess.check_output(['grep','-rl','repaint (positionBarArea)','src']).decode().split():
    s=open(p).read(); s=s.replace('repaint (positionBarArea)','repaint (getPositionBarArea())'); open(p,'w').write(s)
