#include <gtest/gtest.h>

#include "mixerui/FxSendRow.h"
#include "smartvocal/Flow8FxCatalogue.h"
#include "song/XAirFxCatalogue.h"

// A send row with no page around it: what it shows of the song's rack slot and the singer's
// send, what the singer page's row shows, and what a hand edit does before the row reports it.

namespace
{
struct SendRowShowCase
{
    const char* what;
    int number;
    DazodExternalMixerKind kind;
    bool configured, enabled, autoChoose;
    int algorithm;
    float sendDb;
    juce::String label;
    bool useUsable, ticked, sliderUsable;
    double value, top;
};

DazodSmartVocalFxSlotState sendRowSlot (const SendRowShowCase& c)
{
    DazodSmartVocalFxSlotState slot;
    slot.configured = c.configured;
    slot.enabled = c.enabled;
    slot.autoChooseEffect = c.autoChoose;
    slot.algorithm = c.algorithm;
    slot.flow8Preset = 3;
    return slot;
}
} // namespace

TEST (FxSendRow, ItShowsTheSongsSlotAndTheSingersSendAndReportsOnlyHandEdits)
{
    const SendRowShowCase cases[] = {
        { "XR slot in use, send on", 1, DazodExternalMixerKind::xair, true, true, false, 10, -12.0f, "FX1 - " + xairFxTypeName (10), true, true, true, -12.0, 0.0 },
        { "XR slot in use, send off", 3, DazodExternalMixerKind::xair, true, true, true, 0, -60.0f, "FX3 - Auto Reverb", true, false, false, -60.0, 0.0 },
        { "XR slot configured but off", 2, DazodExternalMixerKind::xair, true, false, false, 10, -6.0f, "FX2 - Off / unused", false, false, false, -60.0, 0.0 },
        { "FLOW 8 engine in use, its slider to +10", 2, DazodExternalMixerKind::flow8, true, true, true, 0, 4.0f, "FX2 - Auto -> " + flow8FxPresetName (2, 3), true, true, true, 4.0, 10.0 },
        { "FLOW 8 hand-chosen preset", 1, DazodExternalMixerKind::flow8, true, true, false, 0, -20.0f, "FX1 - " + flow8FxPresetName (1, 3), true, true, true, -20.0, 10.0 },
    };
    for (const auto& c : cases)
    {
        bool refreshing = false;
        FxSendRow row (c.number, refreshing, nullptr);
        int reports = 0;
        row.onUseToggled = row.onSendMoved = [&reports] { ++reports; };

        row.showRangeForKind (c.kind);
        row.showSongSend (sendRowSlot (c), c.kind, c.sendDb);
        EXPECT_EQ (row.label.getText(), c.label) << c.what;
        EXPECT_EQ (row.use.isEnabled(), c.useUsable) << c.what;
        EXPECT_EQ (row.use.getToggleState(), c.ticked) << c.what;
        EXPECT_EQ (row.slider.isEnabled(), c.sliderUsable) << c.what;
        EXPECT_DOUBLE_EQ (row.slider.getValue(), c.value) << c.what;
        EXPECT_DOUBLE_EQ (row.slider.getMaximum(), c.top) << c.what;
        EXPECT_EQ (reports, 0) << c.what << ": showing the song is no edit";

        MixerSingerSendRow read;
        row.readValues (read);
        EXPECT_EQ (read.use, c.ticked) << c.what;
        EXPECT_EQ (read.useEnabled, c.useUsable) << c.what;
        EXPECT_EQ (read.sliderEnabled, c.sliderUsable) << c.what;
        EXPECT_FLOAT_EQ (read.sendDb, (float) c.value) << c.what;
    }

    // A tick on a send that is off starts it at -18 dB and is reported once; while the controls
    // are being filled a tick or a move reports nothing and leaves the slider alone.
    bool refreshing = false;
    FxSendRow row (4, refreshing, nullptr);
    juce::StringArray reports;
    row.onUseToggled = [&reports] { reports.add ("use"); };
    row.onSendMoved = [&reports] { reports.add ("send"); };
    EXPECT_EQ (row.label.getText(), "FX4");
    refreshing = true;
    row.use.setToggleState (true, juce::sendNotificationSync);
    row.slider.setValue (-30.0, juce::sendNotificationSync);
    EXPECT_TRUE (reports.isEmpty());
    EXPECT_DOUBLE_EQ (row.slider.getValue(), -30.0);

    refreshing = false;
    row.slider.setValue (-60.0, juce::sendNotificationSync);
    row.use.setToggleState (false, juce::sendNotificationSync);
    row.use.setToggleState (true, juce::sendNotificationSync);
    EXPECT_EQ (reports.joinIntoString (","), "send,use,use");
    EXPECT_DOUBLE_EQ (row.slider.getValue(), -18.0);
    EXPECT_TRUE (row.isUsed());

    // The singer page's row (XR/MR) keeps the sends at 0 dB at most and marks the row as the
    // singer's; a control whose feature is still to come stays off whatever the row says.
    const juce::Component* stillToCome = nullptr;
    FxSendRow held (2, refreshing, [&stillToCome] (const juce::Component& c) { return &c == stillToCome; });
    stillToCome = &held.slider;
    held.showRangeForKind (DazodExternalMixerKind::flow8);
    held.showSingerRow ({ true, true, -9.0f, true });
    EXPECT_EQ (held.label.getText(), "FX2 - singer slot");
    EXPECT_DOUBLE_EQ (held.slider.getMaximum(), 0.0);
    EXPECT_DOUBLE_EQ (held.slider.getValue(), -9.0);
    EXPECT_TRUE (held.use.isEnabled());
    EXPECT_TRUE (held.use.getToggleState());
    EXPECT_FALSE (held.slider.isEnabled());
}
