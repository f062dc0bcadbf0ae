/*
 * Opens the multitrack builder to create or edit a song, opens the per-song routing window, and
 * applies what they save. Every callback handed to a window goes through whileThere or a weak
 * reference, because the windows can outlive the main component. Edits find their song by identity
 * rather than by row, so a setlist reordered while a window is open still takes the change on the
 * right song. Live stem controls reach the playing audio source only when the edited song is the
 * one playing.
 */
#include "app/MainComponent.h"
#include "show/MultitrackBuilderWindow.h"
#include "show/MultitrackRoutingWindow.h"
#include "setlist/SongLibraryWindow.h"

namespace
{
// Runs f on the main component while it is there.
template <typename F>
auto whileThere (juce::WeakReference<MainComponent> owner, F f)
{
    // The returned lambda takes any arguments and passes them after the component, so one helper
    // fits every callback signature. It returns nothing and does nothing once the component is
    // gone.
    return [owner, f] (auto&&... args)
    {
        if (auto* self = owner.get())
            f (*self, std::forward<decltype (args)> (args)...);
    };
}
} // namespace

static DeviceOutputs currentDeviceOutputs (MainComponent& mc)
{
    // When readDeviceOutputs is set it is used in place of reading the outputs from the device
    // manager.
    return mc.readDeviceOutputs != nullptr ? mc.readDeviceOutputs() : DeviceOutputs::of (mc.getDeviceManager());
}

void MainComponent::openMultitrackBuilder (bool addToCurrentSet)
{
    juce::WeakReference<MainComponent> owner (this);
    MultitrackBuilderWindow::Callbacks callbacks;
    callbacks.onSave = whileThere (owner, [addToCurrentSet] (MainComponent& self, const juce::String& name,
                                                             const juce::Array<StemInfo>& stems)
    {
        self.createMultitrackSong (name, stems, addToCurrentSet);
    });
    callbacks.onPreviewStarting = whileThere (owner, [] (MainComponent& self) { self.services.show.stopPlaybackKeepingSong(); });

    windows.openMultitrackBuilder (std::make_unique<MultitrackBuilderWindow> (
                                       deviceManager, juce::Array<StemInfo>(), "New Multitrack", std::move (callbacks),
                                       [owner] { return owner.get() != nullptr ? currentDeviceOutputs (*owner.get()) : DeviceOutputs(); }),
                                   "Create Multitrack Song");
}

void MainComponent::createMultitrackSong (const juce::String& name, const juce::Array<StemInfo>& stems, bool addToCurrentSet)
{
    // Saving with no stems does nothing, either to the library or to the set.
    if (stems.isEmpty())
        return;

    auto song = makeMultitrackSong (name, stems);
    services.midi.migrateLegacyMidiEvents (song);

    if (! addToCurrentSet)
    {
        // A song for the library only: the set is left alone.
        services.songLibrary.updateSongLibraryEntry (juce::Array<PlaylistItem> { song }, 0, 1, true);
    }
    else
    {
        services.setlistModel.addSong (std::move (song));   // the autosave and a loaded setlist take it
        // The song was just appended, so it is the last row: index size()-1 with count 1 updates
        // the library from that entry alone.
        services.songLibrary.updateSongLibraryEntry (getPlaylist(), getPlaylist().size() - 1, 1, true);
        services.songAnalysis.scanMissingDurations();
        refreshHeaderBar();
        getPlaylistBox().updateContent();
        getPlaylistBox().repaint();
    }

    // An open song library window is refreshed in both branches, so it lists the new song.
    if (auto* window = dynamic_cast<SongLibraryWindow*> (windows.getSongLibraryWindow()))
        window->getContent().refreshList();
}

void MainComponent::editMultitrack()
{
    const int row = services.setlistModel.getSelectedRow();
    if (row < 0)
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "No Track Selected",
                                                "Please select a multitrack item first.");
        return;
    }
    const auto& item = getPlaylist().getReference (row);
    if (! item.isMultitrack())
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Not a Multitrack",
                                                "The selected playlist item is not a multitrack.");
        return;
    }

    // The edit goes to this song wherever it is by then; rows may move while the window is open.
    const auto song = item.identity.get();
    auto name = item.getDisplayName();
    if (name.isEmpty())
        name = "Edit Multitrack";

    juce::WeakReference<MainComponent> owner (this);
    // The playing song's live source, when the edited song is the one playing.
    auto liveSource = [song] (MainComponent& self) -> std::shared_ptr<MultitrackAudioSource>
    {
        // Returns the player's multitrack source only when the playing index is a valid row whose
        // song has this identity. With nothing playing, or another song playing, it returns null
        // and the stem callbacks do nothing.
        const int playing = self.services.show.getPlayingIndex();
        if (! juce::isPositiveAndBelow (playing, self.getPlaylist().size())
            || self.getPlaylist().getReference (playing).identity.get() != song)
            return nullptr;
        return self.services.showPlayer.getMultitrackSource();
    };
    // Stems are matched in the live source by their index together with their full path name.
    auto path = [] (const StemInfo& stem) { return stem.path.getFullPathName(); };

    MultitrackBuilderWindow::Callbacks callbacks;
    callbacks.onSave = whileThere (owner, [song] (MainComponent& self, const juce::String& newName,
                                                  const juce::Array<StemInfo>& stems)
    {
        // An empty stem list, or a false result from editSong, stops here and leaves the list and
        // header as they were.
        if (stems.isEmpty()
            || ! self.services.setlistModel.editSong (song, SongField::media, [&] (PlaylistItem& item)
                                                      { applyMultitrackEdit (item, newName, stems); }))
            return;
        self.getPlaylistBox().updateContent();
        self.getPlaylistBox().repaint();
        self.services.songAnalysis.scanMissingDurations();
        self.refreshHeaderBar();
    });
    // This one is written without whileThere because it must return a value: when the component is
    // gone or the song is not playing, the level is 0.
    callbacks.getLiveStemLevel = [owner, liveSource, path] (int index, const StemInfo& stem)
    {
        auto* self = owner.get();
        const auto source = self != nullptr ? liveSource (*self) : nullptr;
        return source != nullptr ? source->getStemLevel (index, path (stem)) : 0.0f;
    };
    callbacks.onStemGainChanged = whileThere (owner, [liveSource, path] (MainComponent& self, int index, const StemInfo& stem, float gainDb)
    {
        if (auto source = liveSource (self))
            source->setStemGain (index, path (stem), gainDb);
    });
    callbacks.onStemMuteChanged = whileThere (owner, [liveSource, path] (MainComponent& self, int index, const StemInfo& stem, bool muted)
    {
        if (auto source = liveSource (self))
            source->setStemMute (index, path (stem), muted);
    });
    callbacks.onStemSoloChanged = whileThere (owner, [liveSource, path] (MainComponent& self, int index, const StemInfo& stem, bool soloed)
    {
        if (auto source = liveSource (self))
            source->setStemSolo (index, path (stem), soloed);
    });
    callbacks.onPreviewStarting = whileThere (owner, [] (MainComponent& self) { self.services.show.stopPlaybackKeepingSong(); });

    // The builder starts from the selected item's stems and the name chosen above.
    windows.openMultitrackBuilder (std::make_unique<MultitrackBuilderWindow> (
                                       deviceManager, stemsToEdit (item), name, std::move (callbacks),
                                       [owner] { return owner.get() != nullptr ? currentDeviceOutputs (*owner.get()) : DeviceOutputs(); }),
                                   "Edit Multitrack");
}

void MainComponent::showMultitrackRoutingWindow()
{
    const int row = services.setlistModel.getSelectedRow();
    if (row < 0)
        return;

    juce::WeakReference<MainComponent> owner (this);
    // The routing window is given the song's identity rather than its row, along with the device
    // outputs as a value read now.
    auto content = std::make_unique<MultitrackRoutingWindow> (
        services.setlistModel, getPlaylist().getReference (row).identity.get(), currentDeviceOutputs (*this),
        // The new routing is kept like any other song edit (the setlist tells the files and the
        // library). A playing song keeps its routing until it starts again.
        nullptr);

    juce::WeakReference<WindowManager> manager (&windows);
    auto window = std::make_unique<MultitrackRoutingDocumentWindow> (std::move (content));
    auto* w = window.get();
    // On close, the window passes its own pointer to closeMultitrackRoutingWindowLater; the weak
    // reference skips this if the manager is gone.
    window->onClose = [manager, w]
    {
        if (auto* m = manager.get())
            m->closeMultitrackRoutingWindowLater (w);
    };
    windows.openMultitrackRoutingWindow (std::move (window));
}
