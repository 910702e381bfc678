#pragma once

#include "EQReferencesTestHelpers.h"
#include "EQScenesTestHelpers.h"
#include "gui/SliderTestPanel.h"

#include "Orbolib/core/ListListener.h"
#include "Orbolib/core/MuteSoloSet.h"
#include "Orbolib/eq/EQScenesGUI.h"
#include "Orbolib/eq/EQToolbar.h"
#include "Orbolib/frame/OrboFrame.h"
#include "Orbolib/fx/MultiFxProduct.h"
#include "Orbolib/gui/CompPopup.h"
#include "Orbolib/gui/WidgetKit.h"

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace eqeditor
{
/** EQ instances of one group, named, and an editor panel on the desktop at the editor's size. */
struct EditorSetup
{
    EditorSetup()
    {
        WidgetKit::install();
        own = &add ("own");
    }

    EQScenes& add (const juce::String& name)
    {
        auto& i = instances.add();
        i.setName (name, true);
        i.setFactory (&factory); // the element's preset list is named after its factory
        eqtest::setStages (i, 0);
        i.prepare (512, 48000.0);
        EQInstances::settle();
        return i;
    }

    /** A static band of the instance on the channel (0 all .. 4 side) at the normalised gain. */
    static EQSceneBand& band (EQScenes& i, double frequency, double gain, int channel = 0,
                              bool dynamic = false)
    {
        auto& b = eqtest::addStaticBand (i, frequency, gain);
        b.getChannelParameter().setValue (channel);
        if (dynamic)
            b.getRatio().setValue (0.5);
        b.handleNotification();
        return b;
    }

    EQScenesChildren& references() { return own->getReferences(); }

    EQScenes::Factory factory;
    EQInstances instances;
    EQScenes* own = nullptr;
    EditorPanel panel{{60, 60, 900, 556}};
};

/** A product whose one element is the EQ instance the toolbar is made for. */
class EQProduct : public MultiFxProduct
{
public:
    explicit EQProduct (OrboFrame& f)
        : MultiFxProduct (f, "Mirvalde")
    {
    }

    MultiFXChainElement* getMultiFxElement() override { return element; }
    PresetListBase* getPresetList() override { return nullptr; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}

    EQScenes* element = nullptr;
};

/** The own instance's product in its frame, its toolbar over its editor in the panel. */
struct ToolbarSetup : public EditorSetup
{
    ToolbarSetup()
    {
        frame = std::make_unique<OrboFrame>();
        product = new EQProduct (*frame);
        product->element = own;
        MultiFxProduct::ToolbarContext context (*product);
        toolbar.reset (dynamic_cast<EQToolbar*> (own->createToolbar (&context)));
        editor = std::make_unique<EQScenesGUI> (own);
        panel.addAndMakeVisible (*toolbar);
        panel.addAndMakeVisible (*editor);
        toolbar->setBounds (0, 0, 900, 40);
        editor->setBounds (0, 40, 900, 516);
        pumpMessages (20);
    }

    ~ToolbarSetup()
    {
        CompPopup::closeAfter (0);
        toolbar.reset();
        editor.reset();
        frame.reset();
    }

    std::unique_ptr<OrboFrame> frame;
    EQProduct* product = nullptr;
    std::unique_ptr<EQToolbar> toolbar;
    std::unique_ptr<EQScenesGUI> editor;
};

/** Blocks of an instance on their own thread, as another plug-in's audio thread runs them. */
struct AudioThread
{
    explicit AudioThread (EQScenes& i)
        : thread (
              [this, &i]
              {
                  SSE2Buffer block;
                  for (int k = 0; !stop.load(); ++k)
                  {
                      block = eqtest::sineBlock (256, 0.03, 0.4, 256 * k);
                      i.processDoubleBlock (block);
                      finite.store (finite.load() && eqtest::allFinite (block));
                      blocks.fetch_add (1);
                  }
              })
    {
    }

    ~AudioThread()
    {
        stop.store (true);
        thread.join();
    }

    bool runsOn (int more)
    {
        const int target = blocks.load() + more;
        return pumpUntil ([&] { return blocks.load() >= target; }, 20000);
    }

    std::atomic<bool> stop{false}, finite{true};
    std::atomic<int> blocks{0};
    std::thread thread;
};

/**
    At each change of what it watches (a list's items added or removed, a parameter's value, a
    mute/solo set's result): how often another thread found each of the given locks taken.
*/
struct HeldLocksWitness : public ListListener, public ParameterListener, public MuteSoloSet::Listener
{
    explicit HeldLocksWitness (std::initializer_list<juce::CriticalSection*> watchedLocks)
        : locks (watchedLocks)
        , held (locks.size(), 0)
    {
    }

    ~HeldLocksWitness() override { stopWatching(); }

    /** Any of the kit's owned lists (a scene's bands, a modulation list's connections). */
    template <class OwnedListType> void watchList (OwnedListType& list)
    {
        list.addListListener (this);
        juce::WeakReference<List> alive (&list);
        removers.push_back (
            [this, alive, &list]
            {
                if (alive != nullptr)
                    list.removeListListener (this);
            });
    }

    void watch (Parameter& parameter)
    {
        parameter.addParameterListener (this);
        juce::WeakReference<Parameter> alive (&parameter);
        removers.push_back (
            [this, alive]
            {
                if (auto* p = alive.get())
                    p->removeParameterListener (this);
            });
    }

    void watch (MuteSoloSet& set)
    {
        set.addListener (this);
        juce::WeakReference<MuteSoloSet> alive (&set);
        removers.push_back (
            [this, alive]
            {
                if (auto* m = alive.get())
                    m->removeListener (this);
            });
    }

    /** Stops listening to what still exists of the watched. */
    void stopWatching()
    {
        for (auto& remove : removers)
            remove();
        removers.clear();
    }

    /** The number of changes that found the lock at this index of the constructor's list taken. */
    int heldAt (size_t index) const { return held[index]; }

    void check()
    {
        ++changes;
        for (size_t k = 0; k < locks.size(); ++k)
            held[k] += isLockHeldElsewhere (*locks[k]) ? 1 : 0;
    }

    void itemAdded (List*, ListItem*) override { check(); }
    void itemRemoved (List*, ListItem*) override { check(); }
    void parameterChanged (Parameter&, juce::UndoManager*) override { check(); }
    void muteSoloChanged (const juce::Array<MuteSoloItem*>&) override { check(); }

    int changes = 0;

private:
    std::vector<juce::CriticalSection*> locks;
    std::vector<int> held;
    std::vector<std::function<void()>> removers;

    JUCE_DECLARE_NON_COPYABLE (HeldLocksWitness)
};

/** A mouse event on the component, at a point of it, with the modifiers. */
inline juce::MouseEvent eventOn (juce::Component& c, juce::Point<int> p, juce::ModifierKeys mods,
                                 int clicks = 1)
{
    const auto pos = p.toFloat();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), pos, mods,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now,
                             pos, now, clicks, false);
}

/** Whether some pixel of the image is near the colour (alpha ignored when below the threshold). */
inline int countNear (const juce::Image& image, juce::Colour colour, int tolerance = 24,
                      juce::Rectangle<int> area = {})
{
    if (area.isEmpty())
        area = image.getBounds();
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = image.getPixelAt (x, y);
            if (p.getAlpha() > 40 &&
                isNear (p.withAlpha ((juce::uint8)255), colour.withAlpha ((juce::uint8)255), tolerance))
                ++n;
        }
    return n;
}
} // namespace eqeditor
