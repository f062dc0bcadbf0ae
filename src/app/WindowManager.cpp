/*
 * Opens, raises and closes the main screen's secondary windows, each kept in one of three kinds of
 * slot. The DocumentWindows held in unique_ptrs, and the routing windows in an OwnedArray, are
 * owned here. Asynchronously launched dialogs delete themselves when dismissed and are only
 * watched through SafePointers, which read null once the dialog is gone. A close asked for from
 * inside a window is posted with callAsync and a WeakReference. Expanding the setlist lends the
 * SetlistPanel's list to a separate window, which hands it back before the window is destroyed.
 */
#include "app/WindowManager.h"
#include "app/HelpContent.h"
#include "app/LegalDocuments.h"
#include "setlist/SetlistEditorWindow.h"
#include "setlist/SetlistPanel.h"

WindowManager::WindowManager() = default;

WindowManager::~WindowManager()
{
    // Its content works on owners that go with the root.
    delete savedSetlistsManager.getComponent();
    // The help window is the modal loop's to delete; one still open goes with its manager.
    if (auto* help = helpWindow.getComponent())
        delete help;
    // Each of these deletes only what is still open; a dismissed dialog has left its SafePointer
    // null, so it is skipped.
    closeMultitrackWindows();
    closeSongTimeline();
    closeMixerWindow();
    closeBatchWindow();
}

// A dialog that deleted itself on dismissal leaves the slot null, so it counts as closed and a new
// one may be launched.
bool WindowManager::raiseIfOpen (const juce::Component::SafePointer<juce::DialogWindow>& slot)
{
    if (auto* open = slot.getComponent())
    {
        open->toFront (true);
        return true;
    }
    return false;
}

bool WindowManager::launchDialog (juce::Component::SafePointer<juce::DialogWindow>& slot, std::unique_ptr<juce::Component> content,
                                  const juce::String& title, juce::Colour background)
{
    // content must not be null. Its size is read here because ownership passes to the options
    // below, and the dialog is centred at that size.
    const int w = content->getWidth(), h = content->getHeight();
    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = title;
    options.dialogBackgroundColour = background;
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = true;
    options.content.setOwned (content.release());

    // The slot only watches the launched dialog; the dialog deletes itself when dismissed, and the
    // slot then reads null.
    slot = options.launchAsync();
    if (slot != nullptr)
        slot->centreWithSize (w, h);
    return slot != nullptr;
}

void WindowManager::closeDialog (juce::Component::SafePointer<juce::DialogWindow>& slot)
{
    if (auto* window = slot.getComponent())
        delete window;
}

bool WindowManager::openMultitrackBuilder (std::unique_ptr<juce::Component> content, const juce::String& title)
{
    if (raiseIfOpen (multitrackBuilder))
        return false;
    launchDialog (multitrackBuilder, std::move (content), title, juce::Colour (25, 25, 25));
    return true;
}

bool WindowManager::openSongTimeline (std::unique_ptr<juce::Component> content, const juce::String& title)
{
    if (raiseIfOpen (songTimeline))
        return false;
    launchDialog (songTimeline, std::move (content), title, juce::Colour (0xff0d131a));
    return true;
}

void WindowManager::closeSongTimeline() { closeDialog (songTimeline); }

bool WindowManager::openFxSummary (std::unique_ptr<juce::Component> content)
{
    // Missing content is refused before the open check, so it never raises an existing summary.
    if (content == nullptr || raiseIfOpen (fxSummary))
        return false;
    return launchDialog (fxSummary, std::move (content), "Smart Vocal - FX Summary", juce::Colour (0xff0d131a));
}

bool WindowManager::openMixerWindow (const std::function<std::unique_ptr<juce::Component>()>& makeContent)
{
    if (raiseIfOpen (mixerWindow))
        return false;
    // makeContent runs only when no mixer window is open. An unset factory or a null result gives
    // false and opens nothing.
    auto content = makeContent != nullptr ? makeContent() : nullptr;
    return content != nullptr && launchDialog (mixerWindow, std::move (content), mixerWindowTitle, juce::Colour (0xff0d131a));
}

void WindowManager::closeMixerWindow() { closeDialog (mixerWindow); }

bool WindowManager::openBatchWindow (const std::function<std::unique_ptr<juce::Component>()>& makeContent)
{
    if (raiseIfOpen (batchWindow))
        return false;
    auto content = makeContent != nullptr ? makeContent() : nullptr;
    return content != nullptr && launchDialog (batchWindow, std::move (content), batchWindowTitle, juce::Colour (0xff0d131a));
}

void WindowManager::closeBatchWindow() { closeDialog (batchWindow); }

void WindowManager::openMultitrackRoutingWindow (std::unique_ptr<juce::DocumentWindow> window)
{
    // The OwnedArray takes ownership, and add returns the same pointer for showing the window.
    auto* w = routingWindows.add (window.release());
    w->setVisible (true);
    w->toFront (true);
}

void WindowManager::closeMultitrackRoutingWindowLater (juce::DocumentWindow* window)
{
    // A window is never deleted from inside its own callback.
    juce::WeakReference<WindowManager> weakThis (this);
    juce::Component::SafePointer<juce::DocumentWindow> target (window);
    // The SafePointer guards against the window being deleted before the post runs, for example by
    // closeMultitrackWindows. A window already gone is not removed twice.
    juce::MessageManager::callAsync ([weakThis, target]
    {
        if (auto* self = weakThis.get())
            if (auto* w = target.getComponent())
                self->routingWindows.removeObject (w);
    });
}

void WindowManager::closeMultitrackWindows()
{
    // Clearing the OwnedArray deletes every routing window.
    routingWindows.clear();
    if (auto* builder = multitrackBuilder.getComponent())
        delete builder;
}

void WindowManager::openSettingsWindow()
{
    // The factory runs only when no window exists. If the factory is unset or gives null, nothing
    // opens.
    if (settingsWindow == nullptr && makeSettingsWindow != nullptr)
        settingsWindow = makeSettingsWindow();

    if (settingsWindow == nullptr)
        return;

    // A second press re-centres the open window at its full size and raises it.
    settingsWindow->centreWithSize (settingsWidth, settingsHeight);
    settingsWindow->setVisible (true);
    settingsWindow->toFront (true);
}

void WindowManager::closeSettingsWindowLater()
{
    // Posted, so a Close button inside the window does not destroy the window it belongs to while
    // its callback is running.
    closeLater (&WindowManager::settingsWindow);
}

void WindowManager::closeLater (std::unique_ptr<juce::DocumentWindow> WindowManager::* window)
{
    // A window is never deleted from inside its own callback.
    juce::WeakReference<WindowManager> weakThis (this);
    // The member pointer lets one posted routine serve any DocumentWindow slot; the slot is read
    // when the post runs, not when it is made.
    juce::MessageManager::callAsync ([weakThis, window]
    {
        if (auto* self = weakThis.get())
        {
            // The window is hidden before it is reset.
            if (auto& w = self->*window; w != nullptr)
                w->setVisible (false);
            (self->*window).reset();
        }
    });
}

void WindowManager::openSongLibraryWindow()
{
    if (songLibraryWindow == nullptr && makeSongLibraryWindow != nullptr)
        songLibraryWindow = makeSongLibraryWindow();

    if (songLibraryWindow == nullptr)
        return;

    // Unlike settings, an open song library keeps its position and size when asked again.
    songLibraryWindow->setVisible (true);
    songLibraryWindow->toFront (true);
}

void WindowManager::closeSongLibraryWindowLater()
{
    closeLater (&WindowManager::songLibraryWindow);
}

void WindowManager::openSavedSetlistsManager (const std::function<juce::DialogWindow*()>& launch)
{
    // launch returns a dialog that deletes itself; the slot only watches it, and any earlier one
    // is no longer watched.
    savedSetlistsManager = launch();
}

void WindowManager::hideIntermissionWindow()
{
    // Hides without deleting, so the window can be shown again.
    if (intermissionWindow != nullptr)
        intermissionWindow->setVisible (false);
}

void WindowManager::openHelpWindow()
{
    // Modal: the rest of the program takes no mouse input while it is open.
    if (helpWindow != nullptr)
    {
        helpWindow->toFront (true);
        return;
    }

    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = "Dazod Help";
    options.dialogBackgroundColour = juce::Colour (0xff20242c);
    options.useNativeTitleBar = true;
    options.escapeKeyTriggersCloseButton = true;
    options.resizable = true;
    options.useBottomRightCornerResizer = false;
    options.content.setOwned (new DazodHelpContent());

    helpWindow = options.launchAsync();
    if (helpWindow != nullptr)
    {
        // The user can resize between 640 x 440 and 1400 x 1000; it opens centred at the content's
        // default size.
        helpWindow->setResizeLimits (640, 440, 1400, 1000);
        helpWindow->centreWithSize (DazodHelpContent::defaultWidth, DazodHelpContent::defaultHeight);
    }
}

void WindowManager::showLegalDocument (const juce::String& title, const juce::String& text)
{
    // The old window is destroyed before the new one is built, so two never exist together.
    legalDocumentWindow.reset();
    legalDocumentWindow = std::make_unique<LegalDocumentWindow> (title, text);
    legalDocumentWindow->setVisible (true);
    legalDocumentWindow->toFront (true);
}

void WindowManager::setSetlistExpanded (bool expand)
{
    // Without a panel nothing changes. Asking for the current state returns at once, so a second
    // expand cannot make a second window.
    if (setlistHost.panel == nullptr || expand == setlistExpanded)
        return;
    // Only expanding is refused in show mode; collapsing always goes through.
    if (expand && setlistHost.isShowMode != nullptr && setlistHost.isShowMode())
        return;   // an editing tool: the stage keeps its list

    auto& panel = *setlistHost.panel;
    if (expand)
    {
        setlistExpanded = true;
        panel.showExpanded (true);

        auto window = std::make_unique<SetlistEditorWindow> (
            panel.playlistBox, panel.dropHintLabel,
            [this] (int index)
            {
                // Indexes 0 to 8 press the matching main-screen button, because the host holds
                // nine. Any higher index collapses the window: index 3 presses buttons[3], index 9
                // collapses.
                if (index < (int) setlistHost.buttons.size())
                    pressMainScreenButton (index);
                else
                    collapseSetlistLater();
            },
            [this] { collapseSetlistLater(); });

        // Without a main screen, an empty rectangle is passed for its bounds.
        const auto mainBounds = setlistHost.mainScreen != nullptr ? setlistHost.mainScreen->getScreenBounds()
                                                                  : juce::Rectangle<int>();
        const auto bounds = placeSetlistEditorWindow (displays->getDisplays(), mainBounds);
        // An empty placement falls back to centring at the editor's default size.
        if (bounds.isEmpty())
            window->centreWithSize (SetlistEditorWindow::defaultWidth, SetlistEditorWindow::defaultHeight);
        else
            window->setBounds (bounds);

        // The window is stored before it is shown.
        setlistEditorWindow = std::move (window);
        setlistEditorWindow->setVisible (true);
        setlistEditorWindow->toFront (true);
    }
    else
    {
        // The list goes back to the panel before the flag and the panel's Expand state change.
        dockSetlist();
        setlistExpanded = false;
        panel.showExpanded (false);
    }

    // The layout hook runs after either change, so the main screen is laid out again with or
    // without its list.
    if (setlistHost.layoutChanged != nullptr)
        setlistHost.layoutChanged();
}

void WindowManager::collapseSetlistLater()
{
    // The window is never deleted from inside its own callback.
    juce::WeakReference<WindowManager> weakThis (this);
    // The WeakReference drops the collapse if the manager is destroyed before the post runs.
    juce::MessageManager::callAsync ([weakThis]
    {
        if (auto* self = weakThis.get())
            self->setSetlistExpanded (false);
    });
}

void WindowManager::closeSetlistEditor()
{
    // Used at shut-down: it skips panel.showExpanded and the layout hook.
    dockSetlist();
    setlistExpanded = false;
}

void WindowManager::dockSetlist()
{
    if (setlistEditorWindow == nullptr)
        return;

    // The list and the hint belong to the main screen: they go back before the window goes.
    setlistEditorWindow->setVisible (false);
    if (setlistHost.panel != nullptr)
        setlistHost.panel->takeListBack();
    setlistEditorWindow->clearContentComponent();
    setlistEditorWindow.reset();
}

void WindowManager::pressMainScreenButton (int index)
{
    // As a click on the main-screen button: a disabled one does nothing.
    auto* button = setlistHost.buttons[(size_t) index];
    if (button != nullptr && button->isEnabled() && button->onClick != nullptr)
        button->onClick();
}

void WindowManager::launchFileChooser (Chooser kind, std::unique_ptr<juce::FileChooser> chooser, int flags,
                                       std::function<void (const juce::FileChooser&)> onChosen)
{
    // Any kind other than the first three uses the portable-show slot.
    auto& slot = kind == Chooser::setlist ? setlistChooser
               : kind == Chooser::media ? mediaChooser
               : kind == Chooser::duplicateSetlist ? duplicateChooser
                                                   : portableShowChooser;
    // Assigning destroys any earlier chooser of the same kind; the stored one stays alive while
    // its asynchronous dialog is open.
    slot = std::move (chooser);
    slot->launchAsync (flags, std::move (onChosen));
}

void WindowManager::askToClearSetlist (juce::Component* associatedComponent, std::function<void()> onConfirmed)
{
    // A question still showing is destroyed and replaced by the new one.
    clearPlaylistConfirmation = std::make_unique<juce::AlertWindow> (
        "Clear Playlist",
        "Are you sure you want to clear the current playlist?\n\nThis will only clear the visible playlist. "
        "It will not delete any audio files.",
        juce::MessageBoxIconType::WarningIcon, associatedComponent);
    clearPlaylistConfirmation->addButton ("Clear", 1, juce::KeyPress (juce::KeyPress::returnKey));
    clearPlaylistConfirmation->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    juce::WeakReference<WindowManager> weakThis (this);
    // The final false tells the box not to delete itself when dismissed; the unique_ptr owns it.
    clearPlaylistConfirmation->enterModalState (true, juce::ModalCallbackFunction::create (
        [weakThis, onConfirmed = std::move (onConfirmed)] (int result)
    {
        // If the manager is gone by the time the answer comes, neither the reset nor onConfirmed
        // runs.
        if (weakThis.get() != nullptr)
        {
            // The box is still inside its own callback: delete it from the message loop.
            juce::MessageManager::callAsync ([weakThis]
            {
                if (auto* owner = weakThis.get())
                    owner->clearPlaylistConfirmation.reset();
            });

            // Return and the Clear button give 1; Escape and Cancel give 0. onConfirmed runs
            // before the posted reset, while the box still exists.
            if (result == 1 && onConfirmed != nullptr)
                onConfirmed();
        }
    }), false);
}

//==================================================================================
juce::PopupMenu WindowManager::buildSmartMixerMenu() const
{
    juce::PopupMenu menu;
    // Each item is enabled only when its hook is set and is never ticked; the item IDs are what
    // the callback receives.
    menu.addItem (openMixerWindowItem, "OPEN SMART MIXER / EDIT SELECTED SONG...", openExternalMixerWindow != nullptr, false);
    menu.addItem (batchWindowItem, "BATCH PROCESS SMART FX...", openSmartVocalSetlistWindow != nullptr, false);
    return menu;
}

void WindowManager::showSmartMixerMenu (juce::Component* target)
{
    juce::WeakReference<WindowManager> self (this);
    // The menu answers asynchronously; the WeakReference drops a choice made after the manager is
    // gone.
    buildSmartMixerMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (target),
                                         [self] (int result)
                                         {
                                             if (auto* w = self.get())
                                                 w->smartMixerMenuChosen (result);
                                         });
}

void WindowManager::smartMixerMenuChosen (int result)
{
    // A dismissed menu gives 0 and matches neither item. The hooks are checked again because they
    // are public and can change between showing the menu and the choice.
    if (result == openMixerWindowItem && openExternalMixerWindow != nullptr)
        openExternalMixerWindow();
    else if (result == batchWindowItem && openSmartVocalSetlistWindow != nullptr)
        openSmartVocalSetlistWindow();
}
