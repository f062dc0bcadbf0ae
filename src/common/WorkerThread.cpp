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
    return joinWithoutKill (*this, boundMs);
}

bool joinWithoutKill (juce::Thread& thread, int boundMs)
{
    thread.signalThreadShouldExit();
    thread.notify();

    if (thread.waitForThreadToExit (juce::jmax (0, boundMs)))
        return true;

    ++WorkerThread::overruns;
    juce::Logger::writeToLog ("Thread \"" + thread.getThreadName() + "\" overran its " + juce::String (boundMs)
                              + " ms stop bound; waiting for it to finish.");

    // Waits without a bound: the thread reaches its next exit check.
    thread.waitForThreadToExit (-1);
    return false;
}
