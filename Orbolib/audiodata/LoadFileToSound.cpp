#include "LoadFileToSound.h"
#include "AudioDataClient.h"

#include <functional>
#include <vector>

namespace
{
// Changes posted by undo and redo, oldest first. Any message-thread caller can run them; the
// lock guards only the list, never a change.
struct PendingChanges
{
    struct Change
    {
        juce::WeakReference<AudioDataClient> client;
        std::function<void (AudioDataClient&)> apply;
    };

    void post (AudioDataClient& client, std::function<void (AudioDataClient&)> apply)
    {
        {
            const juce::ScopedLock sl (lock);
            changes.push_back ({&client, std::move (apply)});
        }

        juce::MessageManager::callAsync ([this] { runAll(); });
    }

    void runAll()
    {
        // Only the message loop applies them: an action made on another thread (a host restoring
        // its state there) would otherwise change other clients beside it.
        if (!juce::MessageManager::existsAndIsCurrentThread())
            return;

        for (;;)
        {
            Change next;
            {
                const juce::ScopedLock sl (lock);

                if (changes.empty())
                    return;

                next = std::move (changes.front());
                changes.erase (changes.begin());
            }

            if (auto* c = next.client.get())
                next.apply (*c);
        }
    }

    juce::CriticalSection lock;
    std::vector<Change> changes;
};

PendingChanges& pending()
{
    static PendingChanges instance;
    return instance;
}
} // namespace

LoadFileToSound::LoadFileToSound (const juce::File& file, AudioDataClient* c)
    : client (c)
    , newFile (file)
{
    // A change still posted would land after this one; it belongs before it, and so does the
    // reference this action restores on undo.
    pending().runAll();

    if (c != nullptr)
        previousReference = std::shared_ptr<const juce::XmlElement> (c->createClientXml());
}

void LoadFileToSound::restoreReference (AudioDataClient& c, const juce::XmlElement& reference)
{
    // Releasing first makes the restore a change even when the path stays the same, so that a
    // missing file is filed again and the stored md5 comes back.
    c.setFile (juce::File(), false, false);

    // The client's own reader: owners override restoreFromXml for their wrapping element.
    c.AudioDataClient::restoreFromXml (reference);

    if (c.getFile().existsAsFile())
        c.requestResource (false);
}

bool LoadFileToSound::perform()
{
    auto* c = client.get();

    if (c == nullptr)
        return true;

    if (!performedOnce)
    {
        performedOnce = true;
        pending().runAll();
        c->setFile (newFile, true, false);
        return true;
    }

    pending().post (*c, [file = newFile] (AudioDataClient& target) { target.setFile (file, true, false); });
    return true;
}

bool LoadFileToSound::undo()
{
    auto* c = client.get();

    if (c == nullptr || previousReference == nullptr)
        return true;

    pending().post (*c, [reference = previousReference] (AudioDataClient& target)
                    { restoreReference (target, *reference); });
    return true;
}
