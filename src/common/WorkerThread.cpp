#include "common/WorkerThread.h"

WorkerThread::WorkerThread (const juce::String& name, Body bodyToRun)
    : juce::Thread (name), body (std::move (bodyToRun))
{
}

WorkerThread::~WorkerThread()
{
    stopAndJoin();
}

void WorkerThread::run()
{
    if (body != nullptr)
        body();
}

bool WorkerThread::stopAndJoin (int boundMs)
{
    signalStop();

    if (waitForThreadToExit (juce::jmax (0, boundMs)))
        return true;

    ++overruns;
    juce::Logger::writeToLog ("Thread \"" + getThreadName() + "\" overran its " + juce::String (boundMs)
                              + " ms stop bound; waiting for it to finish.");

    // Waits without a bound: the body reaches its next exit check.
    waitForThreadToExit (-1);
    return false;
}
