// The Advanced FX Tweaks editor: rows, choice lists, knobs, the 6 Hz refresh, layout and paint.
#include "mixerui/AdvancedFxEditor.h"

#include "mixersession/MixerValueText.h"
#include "smartvocal/Flow8FxCatalogue.h"
#include "song/XAirFxCatalogue.h"

#include <cmath>

namespace
{
// Blue marks titles and knob fills, green an active FLOW row or a row in live sync, and amber an
// inactive FLOW row or any XR/MR row that is neither waiting nor synced.
const juce::Colour blue (0xff49b6ff), green (0xff37d67a), amber (0xffffcc4d), background (0xff0d131a);
// The Off item id. The auto choices use 1, 2 and 4, XR/MR types use 100 + type and FLOW 8 presets
// use 500 + preset, so 3 clashes with none of them.
constexpr int offId = 3;
} // namespace

// Builds all four rows whatever the kind; refreshFromSong then hides the rows the kind does not
// use and fills in values. Every control reports to the owner page and then re-reads the song, so
// the page remains the only holder of song data.
SmartFxPage::AdvancedFxEditor::AdvancedFxEditor (SmartFxPage& ownerPage)
    : owner (ownerPage)
{
    // The kind is read once here for the texts and the size; the choice lists and the visible rows
    // are checked again on every refresh.
    const auto k = owner.session.getKind();
    title.setText (k == DazodExternalMixerKind::flow8 ? "ADVANCED FX TWEAKS - FLOW 8 NATIVE SONG FX" : "ADVANCED FX TWEAKS - COMPLETE GLOBAL SONG FX RACK",
                   juce::dontSendNotification);
    title.setColour (juce::Label::textColourId, blue);
    title.setFont (juce::Font (15.0f, juce::Font::bold));
    subtitle.setText (k == DazodExternalMixerKind::flow8 ? "FLOW 8 exposes two native FX engines. Preset + Parameter 1 + Parameter 2 are saved PER SONG; each singer keeps independent FX1/FX2 sends."
                             : "All four song FX slots are shown together. Plugin type + knob values are saved PER SONG; singer send levels remain separate per singer/channel.",
                      juce::dontSendNotification);
    subtitle.setFont (juce::Font (11.0f));
    subtitle.setColour (juce::Label::textColourId, juce::Colours::white.withAlpha (0.72f));
    subtitle.setJustificationType (juce::Justification::centredLeft);
    closeButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff63303a));
    closeButton.setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    closeButton.onClick = [this] { owner.closeAdvancedFxEditor(); };
    addAndMakeVisible (title);
    addAndMakeVisible (subtitle);
    addAndMakeVisible (closeButton);

    fillChoices (k);
    // Rows are numbered 1..numRows as r and stored at r - 1; the lambdas capture r and i by value,
    // so each control keeps its own row and knob.
    for (int r = 1; r <= numRows; ++r)
    {
        auto& row = rows[(size_t) r - 1];
        row.title.setText ("FX" + juce::String (r), juce::dontSendNotification);
        row.title.setColour (juce::Label::textColourId, blue);
        row.title.setFont (juce::Font (12.0f, juce::Font::bold));

        row.choice.onChange = [this, r]
        {
            // A change raised while the editor is refilling its own controls is ignored, so a
            // refresh never writes back into the song.
            if (editorRefreshing)
                return;
            // The choice goes to the page with the 1-based row number, while APPLY and the knobs
            // pass the 0-based slot r - 1.
            owner.applyAdvancedFxEditorChoice (r, rows[(size_t) r - 1].choice.getSelectedId());
            refreshFromSong();
        };

        row.apply.setButtonText ("APPLY FX" + juce::String (r));
        row.apply.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff17653f));
        row.apply.setColour (juce::TextButton::textColourOffId, juce::Colours::white);
        row.apply.onClick = [this, r]
        {
            owner.applySongFxRackSlot (r - 1);
            refreshFromSong();
        };

        row.status.setJustificationType (juce::Justification::centredLeft);
        row.status.setMinimumHorizontalScale (0.65f);
        row.status.setColour (juce::Label::textColourId, juce::Colours::white.withAlpha (0.74f));
        row.status.setFont (juce::Font (9.5f, juce::Font::bold));

        row.viewport.setScrollBarsShown (false, true);
        row.viewport.setScrollBarThickness (9);
        row.viewport.getHorizontalScrollBar().setColour (juce::ScrollBar::thumbColourId, juce::Colour (0xff4b5563));
        // The viewport does not own knobArea, so the destructor detaches it before the rows are
        // destroyed.
        row.viewport.setViewedComponent (&row.knobArea, false);

        for (int i = 0; i < knobsPerRow; ++i)
        {
            auto& knob = row.knobs[(size_t) i];
            knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
            knob.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 82, 22);
            // Every row refresh sets the range that belongs to the row's effect before it shows a
            // value.
            knob.setRange (0.0, 1.0, 0.01);
            knob.setColour (juce::Slider::rotarySliderFillColourId, blue);
            knob.setColour (juce::Slider::thumbColourId, juce::Colours::white);
            knob.onValueChange = [this, r, i]
            {
                if (editorRefreshing)
                    return;
                owner.applyAdvancedFxEditorKnob (r - 1, i, (float) rows[(size_t) r - 1].knobs[(size_t) i].getValue());
                refreshFromSong();
            };
            // held keeps setKnobValue from moving a knob between its drag start and drag end.
            knob.onDragStart = [this, r, i] { rows[(size_t) r - 1].held[(size_t) i] = true; };
            knob.onDragEnd = [this, r, i] { rows[(size_t) r - 1].held[(size_t) i] = false; };
            // Knobs are added hidden; each row refresh shows only the ones the effect uses.
            row.knobArea.addChildComponent (knob);
        }

        for (juce::Component* c : std::initializer_list<juce::Component*> { &row.title, &row.choice, &row.apply, &row.status, &row.viewport })
            addAndMakeVisible (c);
    }

    // FLOW 8 shows two rows and gets the smaller size.
    if (k == DazodExternalMixerKind::flow8)
        setSize (1060, 520);
    else
        setSize (1240, 720);
    // The timer keeps the rows current with changes made outside the editor, such as the mixer's
    // reported FX type.
    startTimerHz (6);
    refreshFromSong();
}

SmartFxPage::AdvancedFxEditor::~AdvancedFxEditor()
{
    // Stops the timer before the rows are destroyed and detaches each knobArea, which its viewport
    // does not own.
    stopTimer();
    for (auto& row : rows)
        row.viewport.setViewedComponent (nullptr, false);
}

bool SmartFxPage::AdvancedFxEditor::isFlowLayout() const
{
    return owner.session.getKind() == DazodExternalMixerKind::flow8;
}

// The lists follow the family: a FLOW 8 row must never list XR/MR types whose ids the rack
// choice would read as FLOW 8 presets, nor the other way round.
void SmartFxPage::AdvancedFxEditor::fillChoices (DazodExternalMixerKind kind)
{
    // Lists are refilled only when the family switches between FLOW 8 and the rest; XR/MR and Off
    // share the same lists.
    const bool flow = kind == DazodExternalMixerKind::flow8;
    if (choicesFilled && (choicesKind == DazodExternalMixerKind::flow8) == flow)
        return;
    // Restores the earlier flag, so a call from inside refreshFromSong leaves it set for the rest
    // of that refresh.
    const bool wasRefreshing = editorRefreshing;
    editorRefreshing = true;
    choicesFilled = true;
    choicesKind = kind;
    for (int r = 1; r <= numRows; ++r)
    {
        auto& box = rows[(size_t) r - 1].choice;
        box.clear (juce::dontSendNotification);
        box.addItem ("Off / unused", offId);
        if (! flow)
        {
            box.addItem ("Auto - reverb", 1);
            box.addItem ("Auto - reverb + delay", 2);
            box.addItem ("Auto - delays only", 4);
            box.addSeparator();
            // Each type t gets id 100 + t, which matches the 100 + slot.algorithm that
            // refreshFromSong selects.
            for (int t : { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 21 })
                box.addItem (xairFxTypeName (t), 100 + t);
        }
        else if (r <= 2)
        {
            // Only FLOW rows 1 and 2 get entries, with presets at 500 + p; rows 3 and 4 keep only
            // Off and stay hidden for FLOW 8.
            box.addItem (r == 1 ? "Auto - FLOW native reverb/modulation" : "Auto - FLOW native delay/echo/modulation", 1);
            box.addSeparator();
            for (int p = 1; p <= 16; ++p)
                box.addItem (flow8FxPresetName (r, p), 500 + p);
        }
    }
    editorRefreshing = wasRefreshing;
}

// r is 1-based and k 0-based. The text is updated even when the value is kept, since the row
// refresh may just have replaced textFromValueFunction.
void SmartFxPage::AdvancedFxEditor::setKnobValue (int r, int k, double value)
{
    auto& row = rows[(size_t) r - 1];
    auto& knob = row.knobs[(size_t) k];
    if (! knob.isMouseButtonDown() && ! row.held[(size_t) k])
        knob.setValue (value, juce::dontSendNotification);
    knob.updateText();
}

void SmartFxPage::AdvancedFxEditor::refreshFromSong()
{
    const bool wasRefreshing = editorRefreshing;
    editorRefreshing = true;

    const auto k = owner.session.getKind();
    fillChoices (k);
    // FLOW 8 uses two rows; XR/MR and Off use all four.
    const int shown = k == DazodExternalMixerKind::flow8 ? 2 : 4;
    const auto& song = owner.session.working.song;

    for (int r = 1; r <= numRows; ++r)
    {
        auto& row = rows[(size_t) r - 1];
        const bool visible = r <= shown;
        for (juce::Component* c : std::initializer_list<juce::Component*> { &row.title, &row.choice, &row.apply, &row.status, &row.viewport })
            c->setVisible (visible);
        if (! visible)
        {
            // Hidden rows report no knobs, so resized gives them no knob bounds.
            row.knobCount = 0;
            continue;
        }

        const auto& slot = song.fxSlots[(size_t) r - 1];
        const bool active = slot.configured && slot.enabled;
        // Maps the slot back to an item id. An inactive slot reads Off; FLOW 8 gives 1 for auto,
        // else 500 + preset clamped to 1..16; XR/MR gives 100 + algorithm when manual, else 4 for
        // delays only, 2 for reverb + delay and 1 for reverb. Example: auto with autoMayUseDelay
        // but not autoDelayOnly gives 2.
        int id = offId;
        if (active && k == DazodExternalMixerKind::flow8)
            id = slot.autoChooseEffect ? 1 : 500 + juce::jlimit (1, 16, slot.flow8Preset);
        else if (active)
            id = ! slot.autoChooseEffect ? 100 + slot.algorithm : slot.autoDelayOnly ? 4 : slot.autoMayUseDelay ? 2 : 1;
        row.choice.setSelectedId (id, juce::dontSendNotification);

        // APPLY and the knob viewport are usable only for an active slot.
        row.apply.setEnabled (active);
        row.viewport.setVisible (active);

        if (k == DazodExternalMixerKind::flow8)
            refreshFlowRow (r, slot, active);
        else
            refreshXAirRow (r, slot, active);
    }

    // Runs after every refresh because knobCount may have changed and the knob bounds depend on
    // it.
    resized();
    editorRefreshing = wasRefreshing;
}

void SmartFxPage::AdvancedFxEditor::refreshFlowRow (int r, const DazodSmartVocalFxSlotState& slot, bool active)
{
    auto& row = rows[(size_t) r - 1];
    // A FLOW 8 preset has two controls: knob 0 is Parameter 1 in whole percent 0..100, and knob 1
    // is a two-position switch where 0 shows the off label and 1 the on label.
    row.knobCount = active ? 2 : 0;
    for (int i = 0; i < knobsPerRow; ++i)
        row.knobs[(size_t) i].setVisible (active && i < 2);

    if (active)
    {
        const int p = slot.flow8Preset;
        const auto label = flow8FxParameter1Label (r, p);
        auto& k1 = row.knobs[0];
        k1.setRange (0.0, 100.0, 1.0);
        k1.setSkewFactor (1.0);
        // The label is captured by value, so each preset's text stays with the lambda built for
        // it.
        k1.textFromValueFunction = [label] (double v) { return juce::String ((int) std::lround (v)) + "% " + label; };
        k1.setTooltip ("FLOW 8 FX" + juce::String (r) + " - " + label);
        setKnobValue (r, 0, slot.flow8Parameter1Percent);

        const auto a = flow8FxSwitchOffLabel (r, p), b = flow8FxSwitchOnLabel (r, p);
        auto& k2 = row.knobs[1];
        k2.setRange (0.0, 1.0, 1.0);
        k2.setSkewFactor (1.0);
        // With step 1 the knob rests only at 0 or 1; 0.5 and up read as the on label.
        k2.textFromValueFunction = [a, b] (double v) { return v >= 0.5 ? b : a; };
        k2.setTooltip ("FLOW 8 FX" + juce::String (r) + " - Parameter 2: " + a + " / " + b);
        setKnobValue (r, 1, slot.flow8Parameter2B ? 1.0 : 0.0);
    }

    juce::String text = active ? "Song: " + juce::String (slot.autoChooseEffect ? "Auto -> " : "")
                                     + flow8FxPresetName (r, slot.flow8Preset) + " (stored per song)"
                               : juce::String ("Song: Off / unused");
    // Tap tempo is shown only on row 2, and only from 50 BPM up, so lower values, 0 included, stay
    // hidden.
    if (active && r == 2 && slot.flow8TempoBpm >= 50.0f)
        text << " | Tap " << juce::String (slot.flow8TempoBpm, 1) << " BPM";
    text << " | FLOW USB MIDI is one-way; no live FX readback";
    row.status.setText (text, juce::dontSendNotification);
    row.status.setColour (juce::Label::textColourId, active ? green : amber);
}

void SmartFxPage::AdvancedFxEditor::refreshXAirRow (int r, const DazodSmartVocalFxSlotState& slot, bool active)
{
    auto& row = rows[(size_t) r - 1];
    // The catalogue follows the slot's algorithm; knobs past the list or past knobsPerRow stay
    // hidden.
    const auto defs = buildXAirFxParameterCatalogue (slot.algorithm);
    row.knobCount = active ? juce::jmin (defs.size(), knobsPerRow) : 0;

    for (int j = 0; j < knobsPerRow; ++j)
    {
        auto& knob = row.knobs[(size_t) j];
        const bool used = j < row.knobCount;
        knob.setVisible (used);
        if (! used)
            continue;

        const auto& def = defs.getReference (j);
        knob.setRange (def.min, def.max, def.step);
        // A logarithmic range has its geometric middle at the knob's centre.
        if (def.kind == XAirFxParameterDefinition::logarithmic && def.min > 0.0f && def.min < def.max)
            knob.setSkewFactorFromMidPoint (std::sqrt ((double) def.min * (double) def.max));
        else
            knob.setSkewFactor (1.0);
        knob.textFromValueFunction = makeFxParameterValueText (def);
        knob.setTooltip ("FX" + juce::String (r) + " " + xairFxTypeName (slot.algorithm) + " - " + def.name);
        setKnobValue (r, j, slot.effectParam[(size_t) j]);
    }

    juce::String songPart = "Song: Off / unused";
    if (active)
    {
        const juce::String effect = slot.autoChooseEffect ? (slot.autoDelayOnly ? "Auto Delays Only"
                                                             : slot.autoMayUseDelay ? "Auto Reverb + Delay" : "Auto Reverb")
                                                          : xairFxTypeName (slot.algorithm);
        songPart = "Song: " + effect + " (stored per song)";
    }
    // type is used only when getFxType returns true and the number is a known XR/MR type;
    // otherwise the mixer part reads "--".
    int type = -1;
    const juce::String mixerPart = owner.controller.getFxType (r, type) && isXAirFxType (type) ? "Mixer: " + xairFxTypeName (type)
                                                                                               : juce::String ("Mixer: --");
    juce::String suffix;
    juce::Colour colour = amber;
    // An off slot stays amber; a slot not yet applied live turns blue and names this row's button,
    // e.g. "APPLY FX2"; once fxSlotAppliedLive is set it turns green.
    if (! active)
        suffix = " | mixer untouched";
    else if (! owner.fxSlotAppliedLive[(size_t) r - 1])
    {
        suffix = " | song recipe protected until " + row.apply.getButtonText();
        colour = blue;
    }
    else
    {
        suffix = " | live sync for this song";
        colour = green;
    }
    row.status.setText (songPart + " | " + mixerPart + suffix, juce::dontSendNotification);
    row.status.setColour (juce::Label::textColourId, colour);
}

void SmartFxPage::AdvancedFxEditor::timerCallback()
{
    // Refreshes only while on screen, so a hidden editor does no work on each tick.
    if (isShowing())
        refreshFromSong();
}

void SmartFxPage::AdvancedFxEditor::resized()
{
    // From the top down come a 34 px title line with CLOSE at the right, a 28 px subtitle, then
    // one equal card for each shown row with 6 px gaps.
    auto area = getLocalBounds().reduced (20, 14);
    auto top = area.removeFromTop (34);
    closeButton.setBounds (top.removeFromRight (120).reduced (0, 2));
    title.setBounds (top);
    subtitle.setBounds (area.removeFromTop (28));
    area.removeFromTop (4);

    const bool flow = isFlowLayout();
    const int shown = flow ? 2 : 4;
    // Example: a 720 px high editor leaves 692 - 34 - 28 - 4 = 626 px, so four cards get (626 -
    // 18) / 4 = 152 px each; cards never go below 132 px.
    const int cardHeight = juce::jmax (132, (area.getHeight() - 6 * (shown - 1)) / shown);
    // The width given to each knob: 210 px for FLOW's two knobs, 112 px for XR/MR.
    const int pitch = flow ? 210 : 112;

    for (int r = 1; r <= numRows; ++r)
    {
        auto& row = rows[(size_t) r - 1];
        if (r > shown)
        {
            // Hidden rows get an empty card, which paint skips, and empty bounds for their
            // controls.
            row.card = {};
            for (juce::Component* c : std::initializer_list<juce::Component*> { &row.title, &row.choice, &row.apply, &row.status, &row.viewport })
                c->setBounds ({});
            continue;
        }
        if (r > 1)
            area.removeFromTop (6);
        row.card = area.removeFromTop (cardHeight);
        auto inner = row.card.reduced (10, 7);
        auto header = inner.removeFromTop (32);
        row.title.setBounds (header.removeFromLeft (56));
        row.choice.setBounds (header.removeFromLeft (310).reduced (2, 1));
        header.removeFromLeft (8);
        row.apply.setBounds (header.removeFromLeft (130).reduced (2, 1));
        header.removeFromLeft (8);
        row.status.setBounds (header);
        inner.removeFromTop (4);
        row.viewport.setBounds (inner);

        const int vw = row.viewport.getWidth(), vh = row.viewport.getHeight();
        // knobArea is at least as wide as the viewport and grows with the knob count: 16 knobs at
        // 112 px need 1792 px, which brings up the horizontal scroll bar. It stays 7 px shorter
        // than the viewport, with a floor of 90 px.
        row.knobArea.setSize (juce::jmax (vw, row.knobCount * pitch), juce::jmax (vh - 7, 90));
        for (int j = 0; j < knobsPerRow; ++j)
            row.knobs[(size_t) j].setBounds (j < row.knobCount ? juce::Rectangle<int> (2 + j * pitch, 0, pitch - 4, juce::jmax (vh - 7, 84))
                                                               : juce::Rectangle<int>());
    }
}

void SmartFxPage::AdvancedFxEditor::paint (juce::Graphics& g)
{
    g.fillAll (background);
    const auto frame = getLocalBounds().reduced (10).toFloat();
    g.setColour (juce::Colour (0xff101922));
    g.fillRoundedRectangle (frame, 12.0f);
    g.setColour (blue.withAlpha (0.45f));
    g.drawRoundedRectangle (frame, 12.0f, 1.2f);
    for (const auto& row : rows)
    {
        // Rows with an empty card, which the layout gives to hidden rows, get no card painted.
        if (row.card.getWidth() <= 0 || row.card.getHeight() <= 0)
            continue;
        const auto card = row.card.reduced (1).toFloat();
        g.setColour (juce::Colour (0xff0d151d));
        g.fillRoundedRectangle (card, 9.0f);
        g.setColour (juce::Colours::white.withAlpha (0.1f));
        g.drawRoundedRectangle (card, 9.0f, 1.0f);
    }
}

//==============================================================================
SmartFxPage::AdvancedFxDocumentWindow::AdvancedFxDocumentWindow (SmartFxPage& ownerPage)
    : juce::DocumentWindow ("Dazod - Advanced FX Tweaks - Complete Song Rack", background, juce::DocumentWindow::closeButton, true),
      owner (ownerPage)
{
    setUsingNativeTitleBar (true);
    setAlwaysOnTop (true);
    setResizable (true, false);
    setResizeLimits (900, 600, 1700, 980);
    // The window owns and deletes the editor; true sizes the window to the editor, and
    // centreWithSize then sets 1260 x 760 within the limits above.
    setContentOwned (new AdvancedFxEditor (owner), true);
    centreWithSize (1260, 760);
}

void SmartFxPage::AdvancedFxDocumentWindow::closeButtonPressed()
{
    // The title bar's close goes through the page, just like the editor's CLOSE button.
    owner.closeAdvancedFxEditor();
}
