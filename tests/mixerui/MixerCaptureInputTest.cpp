#include <gtest/gtest.h>

#include "mixerui/MixerCaptureInput.h"
#include "support/ModalDialogs.h"
#include "support/ReplayAudioDevice.h"

// The mixer window's capture input with no window around it, on the "Replay" device: the
// chooser lists the inputs and keeps the choice, an input opens only when it may, and a close
// that cannot put the device setup back returns why (and tells the closing report as the
// window goes).

namespace
{
// Answers the microphone chooser the next call opens (1 = USE THIS INPUT), after the given step.
void answerCaptureInputChooserLater (int answer, juce::StringArray& listed, std::function<void()> beforeAnswer = {})
{
    juce::MessageManager::callAsync ([answer, &listed, beforeAnswer]
    {
        if (auto* dialog = openDialog())
        {
            if (auto* box = dialog->getComboBoxComponent ("vocalAudioInput"))
                for (int i = 0; i < box->getNumItems(); ++i)
                    listed.add (box->getItemText (i));
            if (beforeAnswer != nullptr)
                beforeAnswer();
            dialog->exitModalState (answer);
        }
    });
}

struct CaptureInputOnReplay
{
    explicit CaptureInputOnReplay (bool withDevices = true)
        : input (withDevices ? &replay.devices : nullptr, [this] (const juce::String& text) { noInputReports.add (text); })
    {
        input.setProgrammePlayingCheck ([this] { return playing; });
        input.setClosingFailureReport ([this] (const juce::String& text) { closingReports.add (text); });
    }

    // Chooses the Replay input in the chooser.
    bool chooseReplay()
    {
        answerCaptureInputChooserLater (1, listed);
        return input.chooseInput (false);
    }

    ReplayDeviceRig replay;
    bool playing = false;
    juce::StringArray noInputReports, closingReports, listed;
    MixerCaptureInput input;
};

const juce::String captureInputCannotPutBackText { "The audio device setup in use before the measurement could not be put back: " };
} // namespace

TEST (MixerCaptureInput, TheChooserListsTheInputsAndKeepsTheChoiceWhileItIsThere)
{
    // No device manager, or a device type with no input: the chooser does not open and says so.
    for (const bool withDevices : { false, true })
    {
        CaptureInputOnReplay rig (withDevices);
        rig.replay.studio.noInputs = true;
        EXPECT_FALSE (rig.input.chooseInput (false));
        ASSERT_EQ (rig.noInputReports.size(), 1);
        EXPECT_TRUE (rig.noInputReports[0].startsWith ("No audio input devices are visible to Dazod.")) << rig.noInputReports[0];
        EXPECT_TRUE (rig.input.getChosenInputName().isEmpty());
        EXPECT_FALSE (rig.input.isChosenInputPresent());
    }

    CaptureInputOnReplay rig;
    ASSERT_TRUE (rig.replay.openError.isEmpty()) << rig.replay.openError;

    // Cancel keeps nothing.
    answerCaptureInputChooserLater (0, rig.listed);
    EXPECT_FALSE (rig.input.chooseInput (true));
    EXPECT_EQ (rig.listed, juce::StringArray { "Replay Input  [Replay]" });
    EXPECT_TRUE (rig.input.getChosenInputName().isEmpty());

    EXPECT_TRUE (rig.chooseReplay());
    EXPECT_EQ (rig.input.getChosenInputName(), juce::String (ReplayStudio::inputName));
    EXPECT_TRUE (rig.input.isChosenInputPresent());
    EXPECT_TRUE (rig.noInputReports.isEmpty());

    // An input unplugged after the choice is found gone at the next scan.
    rig.replay.studio.unplugged = true;
    EXPECT_FALSE (rig.input.isChosenInputPresent());
}

TEST (MixerCaptureInput, AnInputOpensOnlyWhenItMayAndItsCloseReturnsWhatCouldNotBePutBack)
{
    using Input = MixerCaptureInput::Input;
    struct Case
    {
        const char* name;
        bool withDevices, playing;
        int refusedOpens, refusedRestores;
        Input which;
        juce::String openError;
        bool listens;
        juce::String closeFailure;
    };
    const juce::String refused { ReplayStudio().openError };
    const Case cases[] = {
        { "no device manager", false, false, 0, 0, Input::measurement, "No audio device manager.", false, {} },
        { "the show plays", true, true, 0, 0, Input::measurement, MixerCaptureInput::programmePlayingText, false, {} },
        { "the device refuses", true, false, 1, 0, Input::measurement, refused, false, {} },
        { "a measurement opens and closes", true, false, 0, 0, Input::measurement, {}, true, {} },
        { "a voice capture opens and closes", true, false, 0, 0, Input::voice, {}, true, {} },
        { "the setup cannot be put back", true, false, 0, 1, Input::measurement, {}, true, captureInputCannotPutBackText + refused },
        { "the voice's setup cannot be put back", true, false, 0, 1, Input::voice, {}, true, captureInputCannotPutBackText + refused },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        CaptureInputOnReplay rig (c.withDevices);
        ASSERT_TRUE (rig.replay.openError.isEmpty()) << rig.replay.openError;
        if (c.withDevices)
            ASSERT_TRUE (rig.chooseReplay());
        rig.playing = c.playing;
        const int opensBefore = rig.replay.studio.opens;

        rig.replay.studio.failNextOpens = c.refusedOpens;
        EXPECT_EQ (rig.input.open (c.which, { 2 }), c.openError);
        if (c.playing)
            EXPECT_EQ (rig.replay.studio.opens, opensBefore) << "the show's device is not touched";
        if (c.openError.isEmpty())
        {
            if (c.which == Input::measurement)
                rig.input.listenForMeasurement();
            else
                rig.input.listenForVoice (0, -1);
            EXPECT_EQ (rig.input.getActiveInputChannels(), juce::BigInteger (4));
        }
        EXPECT_EQ (rig.input.isListening(), c.listens);
        // A refused open still holds the setup it saved until the close puts it back.
        EXPECT_EQ (rig.input.holdsMeasurement(), c.which == Input::measurement && (c.listens || c.refusedOpens > 0));
        EXPECT_EQ (rig.input.holdsVoice(), c.listens && c.which == Input::voice);

        rig.replay.studio.failNextOpens = c.refusedRestores;
        const auto failure = c.which == Input::measurement ? rig.input.closeMeasurement() : rig.input.closeVoice();
        EXPECT_EQ (failure, c.closeFailure);
        EXPECT_EQ (rig.input.getRestoreFailure(), c.closeFailure);
        EXPECT_FALSE (rig.input.isListening());
        EXPECT_FALSE (rig.input.holdsMeasurement());
        EXPECT_FALSE (rig.input.holdsVoice());
        // Closed once, closed for good: a second close has nothing to put back.
        EXPECT_EQ (c.which == Input::measurement ? rig.input.closeMeasurement() : rig.input.closeVoice(), juce::String());
        EXPECT_TRUE (rig.closingReports.isEmpty());
    }
}

TEST (MixerCaptureInput, ASetupThatCannotBePutBackAsTheWindowClosesGoesToTheClosingReportOnce)
{
    for (const bool putBackFails : { false, true })
    {
        SCOPED_TRACE (putBackFails ? "the setup cannot be put back" : "the setup is put back");
        CaptureInputOnReplay rig;
        ASSERT_TRUE (rig.chooseReplay());
        ASSERT_TRUE (rig.input.open (MixerCaptureInput::Input::measurement, { 2 }).isEmpty());
        rig.input.listenForMeasurement();

        rig.replay.studio.failNextOpens = putBackFails ? 1 : 0;
        rig.input.closeAll();
        EXPECT_FALSE (rig.input.isListening());
        EXPECT_FALSE (rig.input.getCapture().isMeasuring());
        EXPECT_EQ (rig.closingReports, putBackFails ? juce::StringArray { captureInputCannotPutBackText + ReplayStudio().openError } : juce::StringArray());
        rig.input.closeAll();
        EXPECT_EQ (rig.closingReports.size(), putBackFails ? 1 : 0);
    }
}
