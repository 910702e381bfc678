// The audio thread reads a preset target block by block under the processing lock while the
// message thread steps through presets and recalls snapshots from the preset bar: no load may
// land inside a block, and every block sees a whole preset.
#include "GestureHelpers.h"
#include "SliderTestPanel.h"
#include "TestDataFolders.h"
#include "TestHelpers.h"

#include "Orbolib/core/PresetList.h"
#include "Orbolib/core/SimpleParameter.h"
#include "Orbolib/core/XmlAble.h"
#include "Orbolib/gui/PresetListGUI.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
/** Two parameters that every preset sets to one value, the second one after the first. */
class PairTarget : public XmlAble, public PresetSource, public PresetListListener
{
    ORBO_XMLABLE (PairTarget)

public:
    // Storing the first value is enough, because a preset gives both parameters the same one.
    void writeXml (juce::XmlElement* e, int) override { e->setAttribute ("value", first.getValue()); }

    // The two writes are separate, so a reader that gets in between them sees a pair that does not
    // match; the test looks for exactly that. Without the attribute, the first parameter keeps its
    // value and the second is set to match it.
    void readXml (const juce::XmlElement* e, int, juce::UndoManager* um) override
    {
        const auto v = e->getDoubleAttribute ("value", first.getValue());
        first.setValue (v, um);
        second.setValue (v, um);
    }

    std::unique_ptr<Preset> createPreset (PresetListBase*, int f) override
    {
        // Starts from a copy of the target's own XML. The type set below is the one the list in
        // the test is built with and the preset files carry.
        auto preset = std::make_unique<Preset> (*createXml());
        writeXml (preset.get(), f);
        preset->setAttribute ("type", "pairtarget");
        return preset;
    }

    SimpleParameter first{"first", 0.0, 100.0, 0.0};
    SimpleParameter second{"second", 0.0, 100.0, 0.0};
};

void writePairPreset (const juce::File& file, double value)
{
    juce::XmlElement e ("preset");
    e.setAttribute ("type", "pairtarget");
    e.setAttribute ("value", value);
    // The folder may not exist yet, and writing the file would not create it.
    file.getParentDirectory().createDirectory();
    e.writeTo (file);
}
} // namespace

TEST (PresetBarLockStress, loadsAndRecallsNeverLandInsideAnAudioBlock)
{
    TestDataFolders folders;
    const auto folder = folders.user.getChildFile ("pairs");
    for (int i = 1; i <= 4; ++i)
        writePairPreset (folder.getChildFile ("p" + juce::String (i) + ".xml"), i * 10.0);

    PairTarget target;
    PresetList<Preset> list ("pairtarget", "pairs");
    list.setSource (&target);
    list.addListener (&target);
    // Gives the list a current file, so the arrows have a place to step from. The null undo
    // manager keeps this load out of the history.
    list.applyPreset (list.loadPresetFile (folder.getChildFile ("p1.xml")), nullptr, 1);
    // No file holds 77, so a recalled snapshot can be told apart from every load. The audio thread
    // is not running yet, so no lock is taken.
    target.first.setValue (77.0);
    target.second.setValue (77.0);
    list.takeSnapshot();

    EditorPanel editor ({40, 40, 460, 80});
    PresetListGUI bar (list);
    editor.addAndMakeVisible (bar);
    bar.setBounds (10, 10, 440, 24);
    pumpMessages (30);

    const auto allowed = [] (double v)
    { return v == 77.0 || v == 10.0 || v == 20.0 || v == 30.0 || v == 40.0; };

    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0}, torn{0}, foreign{0};
    std::thread audio (
        [&]
        {
            while (!stop.load())
            {
                // Held for one pass, which plays the part of an audio block, and released at its
                // end so that the message thread gets its turn.
                const juce::ScopedLock sl (editor.lock);
                const auto a = target.first.getValue();
                // Stretches the time between the two reads, so that a load made without the lock
                // would have a real chance to fall between them. The fence only restrains the
                // compiler, which keeps the loop from being removed.
                for (int spin = 0; spin < 200; ++spin)
                    std::atomic_signal_fence (std::memory_order_seq_cst);
                const auto b = target.second.getValue();
                if (a != b)
                    ++torn;
                if (!allowed (a))
                    ++foreign;
                ++blocks;
            }
        });

    int loads = 0, recalls = 0;
    bool forward = true;
    double lastValue = 10.0;
    const auto end = juce::Time::getMillisecondCounter() + 600;
    while (juce::Time::getMillisecondCounter() < end)
    {
        // The arrows follow the list through its change messages.
        ASSERT_TRUE (pumpUntil (
            [&] {
                return bar.nextButton.isEnabled() == list.hasNext() &&
                       bar.prevButton.isEnabled() == list.hasPrevious();
            },
            3000));
        // Turns round at either end of the list: after p4 the next click goes back to p3, and
        // after p1 it goes on to p2.
        if (!(forward ? list.hasNext() : list.hasPrevious()))
            forward = !forward;

        DesktopGesture gesture (editor);
        gesture.click (forward ? bar.nextButton : bar.prevButton, {12, 12});
        ++loads;
        // The file name tells the value, as "p3" holds 3 * 10 = 30.
        lastValue = list.getLastFile().getFileNameWithoutExtension().getTrailingIntValue() * 10.0;

        if (loads % 3 == 0)
        {
            // Recalls the first snapshot, the only one taken, after every third load, so loads and
            // recalls alternate under the same audio thread.
            bar.handleSnapshotMenuResult (1, false);
            ++recalls;
            lastValue = 77.0;
        }
        pumpMessages (1);
    }

    // The thread must have ended before the values are read without the lock and before the target
    // goes out of scope.
    stop = true;
    audio.join();

    // These three make sure that blocks, loads and recalls really happened; without them the zero
    // counts below would mean little.
    EXPECT_GT (blocks.load(), 10);
    EXPECT_GT (loads, 3);
    EXPECT_GT (recalls, 0);
    EXPECT_EQ (torn.load(), 0) << "a load or recall landed inside an audio block";
    EXPECT_EQ (foreign.load(), 0);
    EXPECT_EQ (target.first.getValue(), lastValue);
    EXPECT_EQ (target.second.getValue(), lastValue);

    // Every load and recall is one undo step, undone back to where the bar started.
    if ((loads + recalls) * 4 <= OrboHistory::maxUnitsToKeep)
    {
        // Counted only while the history is sure to have kept every step, since it drops old ones
        // beyond its limit. The 77 was set without an undo manager, so undoing everything stops
        // there.
        EXPECT_EQ (editor.undoAll(), loads + recalls);
        EXPECT_EQ (target.first.getValue(), 77.0);
    }
}
