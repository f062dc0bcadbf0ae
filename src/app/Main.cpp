/*
 * Makes NewProjectApplication the JUCE application that runs the program.
 */
#include "app/DazodApplication.h"

START_JUCE_APPLICATION (NewProjectApplication)
