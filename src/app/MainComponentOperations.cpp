#include "app/MainComponent.h"

// The main component's named operations, each handed to the owner that does the work.
// One section an owner; keep each forward on one line.

//==================================================================================
// Setlist (SetlistModel, SetlistFiles, TrackInfoModel)
int MainComponent::getSelectedRow() const { return setlistModel.getSelectedRow(); }
void MainComponent::stepSelectedRow (int direction) { setlistModel.stepSelectedRow (direction); }
double MainComponent::computeSetTimeSeconds() const { return setlistModel.computeSetTimeSeconds(); }
bool MainComponent::hasItemsNeedingDurationScan() const { return setlistModel.hasItemsNeedingDurationScan(); }

//==================================================================================
// Playing the show (ShowPlayer, ShowAudioEngine, ShowController)

//==================================================================================
// Audio device and outputs (AudioDeviceService)

//==================================================================================
// Analysis and durations (SongAnalysis)

//==================================================================================
// Start / End and section markers (StartEndEditor)

//==================================================================================
// MIDI (MidiManager)

//==================================================================================
// Lighting (LightingController)

//==================================================================================
// Intermission (IntermissionController)

//==================================================================================
// Presentation: lyrics, video, notes (PresentationController)

//==================================================================================
// Windows (WindowManager)

//==================================================================================
// Update check (UpdateChecker)

//==================================================================================
// Settings (SettingsStore)
