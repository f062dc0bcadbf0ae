#pragma once

#include "common/JuceHeaders.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

// The alert window on top of the modal stack, if any.
inline juce::AlertWindow* openDialog()
{
    return dynamic_cast<juce::AlertWindow*> (juce::ModalComponentManager::getInstance()->getModalComponent (0));
}

// Answers the open dialog and waits until it is gone, which is after its answer was handled.
inline void answer (juce::AlertWindow& dialog, int result)
{
    juce::Component::SafePointer<juce::AlertWindow> gone (&dialog);
    dialog.exitModalState (result);
    ASSERT_TRUE (pumpMessagesUntil ([&gone] { return gone == nullptr; }));
}
