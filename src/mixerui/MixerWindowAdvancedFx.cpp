// Opening and closing the Advanced FX Tweaks editor from the mixer window.
#include "mixerui/AdvancedFxEditor.h"

ExternalMixerSetupWindow::AdvancedFxEditor* ExternalMixerSetupWindow::getAdvancedFxEditor() const
{
    // Null until the editor window has been opened once.
    return advancedFxWindow != nullptr ? advancedFxWindow->getEditor() : nullptr;
}

void ExternalMixerSetupWindow::openAdvancedFxEditor()
{
    const int kind = getMixerKindIndex();
    // Index 0 opens nothing; at index 2 the selected FX slot is held to 1-2, so slot 4 becomes 2.
    if (kind == 0)
        return;
    if (kind == 2)
        session.working.selectedFxSlot = juce::jlimit (1, 2, session.working.selectedFxSlot);

    // The send controls go into the session before the selection is applied again.
    storeSingerSendControls();
    selectSingerAndFxSlot (session.working.selectedSingerSlot, session.working.selectedFxSlot);

    // Made once; closing only hides it, so later opens reuse it.
    if (advancedFxWindow == nullptr)
        advancedFxWindow = std::make_unique<AdvancedFxDocumentWindow> (*this);

    state.advancedFxEditorOpen = true;
    advancedFxButton.setButtonText ("EDIT SELECTED SONG FX - OPEN");
    if (auto* editor = advancedFxWindow->getEditor())
        editor->refreshFromSong();

    // An editor already modal is brought forward; otherwise it goes modal with no callback and is
    // not deleted when dismissed.
    if (advancedFxWindow->isCurrentlyModal())
        advancedFxWindow->toFront (true);
    else
        advancedFxWindow->enterModalState (true, nullptr, false);

    updateMixerKindEnablement();
}

void ExternalMixerSetupWindow::closeAdvancedFxEditor()
{
    if (advancedFxWindow != nullptr)
    {
        if (advancedFxWindow->isCurrentlyModal())
            advancedFxWindow->exitModalState (0);
        // Hidden, not deleted, so the next open shows the same window again.
        advancedFxWindow->setVisible (false);
    }
    state.advancedFxEditorOpen = false;
    advancedFxButton.setButtonText ("EDIT SELECTED SONG FX...");
    updateMixerKindEnablement();
}
