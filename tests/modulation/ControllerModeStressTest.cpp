/*
 * Feeds one fixed controller message into a hub from a second thread while the test thread keeps
 * changing the source's mode through the editor and through XML. The message count ties the two
 * together: the test thread moves on once the other has got a message through. After the join the
 * source, the button text and the connection must agree.
 */
#include "TestHelpers.h"

#include "Orbolib/core/ModulationList.h"
#include "Orbolib/core/SimpleParameter.h"
#include "Orbolib/gui/WidgetKit.h"
#include "Orbolib/modulation/ControllerModulationSourceEditor.h"
#include "Orbolib/modulation/MidiModulationConnection.h"
#include "Orbolib/modulation/MidiModulationNode.h"
#include "Orbolib/modulation/MidiRemoteHub.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

// The mode editor and a stored state switch a controller source between absolute and encoder
// while the render hands it controller messages under the source's lock: each message sees one
// mode, and the last one chosen is the one that holds.
TEST (ControllerModeStress, modeSwitchedWhileControllerMessagesArrive)
{
    WidgetKit::install();
    ModulationList list;
    MidiRemoteHub hub;
    ModulationInfo context;
    context.setModulationList (&list);
    context.addSourceList (&hub);
    SimpleParameter target ("t", 0.0, 1.0, 0.5);
    target.setFrom (context);

    // The same controller number stands in the message below, or nothing would reach the
    // connection.
    auto* source = hub.getMidiSourceSet().getOrCreateController (74);
    ASSERT_NE (source, nullptr);
    auto* c = dynamic_cast<MidiModulationConnection*> (target.createConnection (source, 0, nullptr));
    ASSERT_NE (c, nullptr);
    ControllerModulationSourceEditor editor (*source);

    std::atomic<bool> stopping{false};
    std::atomic<int> messages{0};
    std::thread audio (
        [&]
        {
            const auto m = juce::MidiMessage::controllerEvent (1, 74, 100);
            while (!stopping)
            {
                hub.applyEvent (m);
                ++messages;
                std::this_thread::yield();
            }
        });

    juce::XmlElement stored ("s");
    for (int i = 0; i < 200; ++i)
    {
        const int before = messages.load();
        // Passes run in fours: menu results 2, 1, 2, then a stored state whose encodermode
        // alternates, 1 at i = 3 and 0 at i = 7.
        if (i % 4 == 3)
        {
            source->writeXml (&stored, 0);
            stored.setAttribute ("encodermode", i % 8 == 3 ? 1 : 0);
            source->readXml (&stored, 0, nullptr);
        }
        else
        {
            editor.applyModeMenuResult (i % 2 == 0 ? 2 : 1);
        }
        ASSERT_TRUE (pumpUntil ([&] { return messages.load() > before; }, 5000, 1));
    }

    editor.applyModeMenuResult (1);
    const int before = messages.load();
    // Two more messages are needed: the first counted one may have begun before the mode was set,
    // while the second surely began after it and leaves the absolute value in the connection.
    ASSERT_TRUE (pumpUntil ([&] { return messages.load() > before + 1; }, 5000, 1));
    stopping = true;
    audio.join();

    EXPECT_EQ (source->getMode(), ControllerModulationSource::absoluteMode);
    EXPECT_EQ (editor.getModeButton().getButtonText(), "absolute controller");
    EXPECT_EQ (c->getCurrentIndex(), 100) << "absolute: the message's value, not a step";

    target.removeAllConnections (nullptr);
    context.detachFrom (context);
}
