/*
 * Stores a parameter's value in double precision, derives the float copy for audio from it and
 * tells everything that depends on it. Drags, menus, followed parameters and stored XML lead to
 * setValue, which fixes the order: limit, round, store, recalculate, update connections, record
 * undo, notify. Undo works on normalised values: normalisedStart must hold the position before a
 * change, and addUndoStep later compares the current position with it. Options give values names,
 * and their menu ids have to be decoded by the counterpart of the method that assigned them.
 */
#include "Parameter.h"
#include "Orbolib/core/XmlElementFunctions.h"
#include "HelpTitleLookup.h"
#include "ModulationConnection.h"
#include "ParameterChangeHistoryItem.h"
#include "ParameterControl.h"
#include "UndoableParameterChange.h"

#include <cmath>
#include <limits>

Parameter::Parameter (const juce::String& parameterName)
{
    // The parameter is its own converter at first, so numbers show two decimals through
    // valueToText; the three decimals in converterText apply only when no converter is left.
    textConverter = this;
    setName (parameterName);
}

Parameter::~Parameter() = default;

double Parameter::limitedValue (double v, double low, double high, double fallback) noexcept
{
    // The finite test comes first because a NaN fails both comparisons in jlimit and would pass
    // through unchanged.
    return std::isfinite (v) ? juce::jlimit (low, high, v) : fallback;
}

// Halving a tie never gives another tie, so rounding the half and doubling it lands on the even
// neighbour: 2.5 gives 1.25, 1, then 2; 3.5 gives 1.75, 2, then 4.
double Parameter::roundHalfToEven (double v) noexcept
{
    // Through an int a restored 1e12 would be undefined; in double precision it stays itself.
    if (std::abs (v - std::trunc (v)) == 0.5)
        return 2.0 * std::round (v * 0.5);

    return std::round (v);
}

double Parameter::normalise (double v) const
{
    const auto minimum = getMinimum();
    const auto maximum = getMaximum();

    // An empty range would divide by zero below. Otherwise −1 to 1 maps 0.5 to 1.5 / 2 = 0.75, and
    // a value outside the range lands outside 0 to 1.
    if (maximum == minimum)
        return maximum;

    return (v - minimum) / (maximum - minimum);
}

// Returns false and leaves the previous audio copy in place when the value does not fit. The
// negated comparison also rejects NaN, for which every comparison is false.
bool Parameter::setAudioCopy (double v) noexcept
{
    // Converting a double beyond the float range is undefined, and infinities must not reach DSP.
    if (! (std::abs (v) <= static_cast<double> (std::numeric_limits<float>::max())))
        return false;

    storeAudioValue (static_cast<float> (v));
    return true;
}

void Parameter::setValue (double x, juce::UndoManager* undoManager, const juce::String& undoName)
{
    const auto old = getValue();
    // An equal value ends here without notifying anyone, which also stops two parameters that
    // follow each other from calling back and forth once they agree.
    if (x == old || std::isnan (x) || std::isnan (old))
        return;

    if (clamp)
        x = x < getMinimum() ? getMinimum() : juce::jmin (x, getMaximum());

    // Has to be taken before the new value is stored, because addUndoStep below measures the
    // change from it.
    if (undoManager != nullptr)
        normalisedStart = normalise (old);

    if (! options.isEmpty())
    {
        bool isOptionValue = false;
        for (auto* option : options)
            isOptionValue = isOptionValue || option->getValue() == x;

        // Option values may be fractions and are kept exactly; anything else becomes a whole
        // number. With options 0, 0.5 and 1, an input of 0.5 stays and 0.7 becomes 1.
        if (! isOptionValue)
            x = roundHalfToEven (x);
    }

    storeValue (x);
    computeAudioValue (x);

    // Host automation and the editor may set one parameter at the same time on two threads:
    // whoever's value was overwritten meanwhile recomputes the audio copy from the value stored
    // last, so the two never come from different writes.
    for (auto now = value.load(); now != x && !std::isnan (now); now = value.load())
    {
        x = now;
        computeAudioValue (x);
    }

    // Runs after the audio copy is written, so coefficients can be computed from the new value.
    if (auto* r = recalculator.get())
        r->recalculate (*this);

    for (int i = connections.size(); --i >= 0;)
        connections.getUnchecked (i)->dependantUpdate();

    if (undoManager != nullptr)
        addUndoStep (undoManager, undoName);

    sendValueChangeMessage();

    // The size and the pointer are checked on each pass, since a listener may remove itself while
    // being called.
    for (int i = 0; i < listeners.size(); ++i)
        if (auto* l = listeners[i])
            l->parameterChanged (*this, undoManager);
}

void Parameter::sendValueChangeMessage()
{
    // Posting a message allocates in JUCE's queue, which the audio thread must not do.
    if (juce::MessageManager::existsAndIsCurrentThread())
        sendChangeMessage();
    else
        changeRelay.requestNotification();
}

// The inverse of normalise: in a range from −1 to 1, 0.75 gives −1 + 2 * 0.75 = 0.5.
void Parameter::setNormalisedValue (juce::UndoManager* undoManager, double normalised)
{
    setValue (getMinimum() + (getMaximum() - getMinimum()) * normalised, undoManager);
}

// The distance counts from the start of the drag, not from the last call, so normalisedStart must
// be remembered first. With a range of 0 to 10, a start of 0.5, distance 20 and step 0.01, the
// value is 10 * 0.7 = 7. No undo manager is passed, which leaves the start untouched; one
// addUndoStep at the end can cover the whole drag.
void Parameter::setFromDrag (double distance, double step)
{
    setValue (getMinimum() + (getMaximum() - getMinimum()) * (distance * step + normalisedStart));
}

void Parameter::addUndoStep (juce::UndoManager* undoManager, const juce::String& undoName)
{
    if (undoManager == nullptr || ! undoable)
        return;

    const auto now = getNormalisedValue();
    // A drag that returns to where it began leaves no step.
    if (now == normalisedStart)
        return;

    // Without a name no new transaction is begun; a follower's step, recorded through
    // parameterChanged, thus adds none of its own.
    if (undoName.isNotEmpty())
        undoManager->beginNewTransaction ("change \"" + undoName + "\"");

    // The undo manager takes ownership of the item and performs it at once, although the value is
    // already in place.
    undoManager->perform (new ParameterChangeHistoryItem (*this, normalisedStart, now));
}

void Parameter::computeAudioValue (double v)
{
    setAudioCopy (v);
}

// Renews the audio copy and the recalculator's results even though the value is the same, which
// setValue would ignore; listeners hear nothing.
void Parameter::triggerRecalculation()
{
    computeAudioValue (getValue());

    if (auto* r = recalculator.get())
        r->recalculate (*this);
}

void Parameter::parameterChanged (Parameter& other, juce::UndoManager* undoManager)
{
    setValue (other.getValue(), undoManager);
}

void Parameter::setName (const juce::String& newName, bool force)
{
    // Set before the base class call, which may send the change message, so that listeners find
    // the new prefix.
    setPrefix (newName);
    SimpleNamableObject::setName (newName, force);
}

void Parameter::setDisplayName (const juce::String& newDisplayName)
{
    displayName = newDisplayName;
    sendChangeMessage();
}

// A help title found for the label wins over the display name, and that over the plain name;
// setDisplayName therefore shows no effect while such a title exists.
juce::String Parameter::getDisplayName() const
{
    const auto title = HelpTitleLookup::getTitle (getLabel());
    if (title.isNotEmpty())
        return title;

    if (displayName.isNotEmpty())
        return displayName;

    return getName();
}

juce::String Parameter::getLabel() const
{
    if (label.isNotEmpty())
        return label;

    const auto n = getName();
    // A name "cutoff" gives "Cutoff"; an empty name stays empty.
    return n.substring (0, 1).toUpperCase() + n.substring (1);
}

void Parameter::setTextConverter (ParameterTextConverter* converter)
{
    if (textConverter.get() == converter)
        return;

    textConverter = converter;
    sendChangeMessage();
}

void Parameter::setIconName (const juce::String& newIconName)
{
    iconName = newIconName;
    sendChangeMessage();
}

void Parameter::setReadOnly (bool shouldBeReadOnly)
{
    readOnly = shouldBeReadOnly;
    sendChangeMessage();
}

void Parameter::setDisplayOnly (bool shouldBeDisplayOnly)
{
    if (displayOnly == shouldBeDisplayOnly)
        return;

    displayOnly = shouldBeDisplayOnly;
    sendChangeMessage();
}

void Parameter::setDisplayValue (double v)
{
    if (displayValue == v)
        return;

    displayValue = v;
    sendChangeMessage();
}

void Parameter::addParameterListener (ParameterListener* listener)
{
    if (listener == nullptr || listeners.contains (listener))
        return;

    listeners.add (listener);

    // A parameter that starts to follow takes over the current value at once, without an undo
    // step.
    if (auto* follower = dynamic_cast<Parameter*> (listener))
        follower->parameterChanged (*this, nullptr);
}

void Parameter::removeParameterListener (ParameterListener* listener)
{
    listeners.removeAllInstancesOf (listener);
}

void Parameter::addInteractionListener (ParameterInteractionListener* listener)
{
    interactionListeners.add (listener);
}

void Parameter::addOption (ParameterOption* option)
{
    // The parameter owns the option from here on; clearOptions deletes it, and pointers to it are
    // then invalid.
    options.add (option);
}

void Parameter::clearOptions()
{
    options.clear (true);
    options.minimiseStorageOverheads();
}

bool Parameter::matchesOption (const ParameterOption& option) const
{
    // Without the null check a keyless option would match whenever the remembered key is null, as
    // it is after a keyless option was chosen.
    return (option.getKey() != nullptr && option.getKey() == currentOptionKey) ||
           option.getValue() == getValue();
}

ParameterOption* Parameter::getCurrentOption() const
{
    for (auto* option : options)
        if (matchesOption (*option))
            return option;

    return nullptr;
}

juce::String Parameter::getIconName() const
{
    if (auto* option = getCurrentOption())
        if (option->getIconName().isNotEmpty())
            return option->getIconName();

    return iconName;
}

juce::String Parameter::converterText()
{
    if (auto* converter = textConverter.get())
        return converter->valueToText (*this);

    return juce::String (getValue(), 3);
}

juce::String Parameter::getText()
{
    if (options.isEmpty() || ignoreOptionsInText)
        return converterText();

    // A switch names its second state for every value that is not the first.
    if (options.size() == 2)
        return matchesOption (*options[0]) ? options[0]->getName() : options[1]->getName();

    // Searches from the end, so among several matches the last gives the text, while
    // getCurrentOption returns the first.
    for (int i = options.size(); --i >= 0;)
        if (matchesOption (*options[i]))
            return options[i]->getName();

    return converterText();
}

juce::String Parameter::valueToText (Parameter& parameter)
{
    return juce::String (parameter.getValue(), 2);
}

juce::String Parameter::getTextName (Parameter& parameter)
{
    return parameter.getDisplayName();
}

int Parameter::addOptionsToMenu (juce::PopupMenu& menu, int idBase)
{
    const auto* current = getCurrentOption();

    // The items get their icons once the look-and-feel can draw them.
    for (int i = 0; i < options.size(); ++i)
        menu.addItem (idBase + 1 + i, options[i]->getName(), true, options[i] == current);

    // The first id after the options: with base 0 and three options, ids 1 to 3 are taken and 4 is
    // returned.
    return idBase + 1 + options.size();
}

void Parameter::handleOptionMenuResult (int result, int idBase, juce::UndoManager* undoManager)
{
    if (result == 0)
        return;

    // Reverses the ids of addOptionsToMenu, so both need the same base. An index out of range
    // yields null, which ignores results that belong to other entries.
    auto* option = options[result - 1 - idBase];
    if (option == nullptr)
        return;

    if (undoManager != nullptr)
        rememberNormalisedStart();

    auto* optionListener = option->getListener();
    // A listener that returns true has dealt with the choice itself; value and key are then left
    // alone. The undo step below covers either path.
    if (optionListener == nullptr || ! optionListener->optionSelected (*this, *option))
    {
        setValue (option->getValue());
        currentOptionKey = option->getKey();
    }

    if (undoManager != nullptr)
        addUndoStep (undoManager);
}

void Parameter::showOptionsMenu (juce::UndoManager* undoManager)
{
    if (options.isEmpty())
        return;

    juce::PopupMenu menu;
    addOptionsToMenu (menu, 0);
    handleOptionMenuResult (menu.show(), 0, undoManager);
}

namespace
{
Parameter::ComponentFactory& componentFactory()
{
    // A local static is initialised on first use, so a factory can be registered even during
    // static initialisation. All parameters share it.
    static Parameter::ComponentFactory factory = nullptr;
    return factory;
}
} // namespace

void Parameter::setComponentFactory (ComponentFactory factory)
{
    componentFactory() = factory;
}

juce::Component* Parameter::createComponent()
{
    auto factory = componentFactory();
    return factory != nullptr ? factory (*this) : nullptr;
}

int Parameter::popupOptionId (int index)
{
    // The modulation part owns the ids in between: an option there would connect a source.
    constexpr int below = ModulationTarget::MenuIds::firstSource - 1;
    // If below were 4, indexes 0 to 3 would get ids 1 to 4 and index 4 would get callerAgain.
    return index < below ? index + 1 : ModulationTarget::MenuIds::callerAgain + index - below;
}

int Parameter::popupOptionIndex (int id)
{
    constexpr int below = ModulationTarget::MenuIds::firstSource - 1;
    if (id >= 1 && id <= below)
        return id - 1;

    if (id >= ModulationTarget::MenuIds::callerAgain)
        return id - ModulationTarget::MenuIds::callerAgain + below;

    // Covers 0 for a dismissed menu and the modulation ids; as an index, −1 finds no option.
    return -1;
}

juce::PopupMenu Parameter::createPopupMenu (ParameterControl& control)
{
    juce::PopupMenu menu;
    const auto* current = getCurrentOption();

    for (int i = 0; i < options.size(); ++i)
        menu.addItem (popupOptionId (i), options[i]->getName(), true, options[i] == current);

    menu.addSeparator();

    if (control.getControlledParameters().size() >= 2)
        menu.addSectionHeader (getName() + ":");

    addModulationMenuItems (menu, control.getModulationTargetIndex());
    return menu;
}

void Parameter::handlePopupMenuResult (ParameterControl& control, int result)
{
    // The modulation part sees the result first, and true means that it was one of its entries.
    if (handleModulationMenuResult (result, dynamic_cast<juce::Component*> (&control),
                                    control.getModulationTargetIndex(), control.getEditLockerFor (*this)))
        return;

    auto* option = options[popupOptionIndex (result)];
    if (option == nullptr)
        return;

    // Must come before the listener or setAllValues changes anything, so that the step added at
    // the end starts from the old values.
    control.rememberStartAll();
    currentOptionKey = option->getKey();

    auto* listener = option->getListener();
    if (listener == nullptr || ! listener->optionSelected (*this, *option))
        control.setAllValues (option->getValue());

    control.addUndoStepAll();
}

void Parameter::showPopupMenu (ParameterControl& control)
{
    auto menu = createPopupMenu (control);
    juce::WeakReference<Parameter> self (this);
    juce::WeakReference<ParameterControl> controlAlive (&control);
    const auto result = control.runPopupMenu (menu);

    // The parameter or its control can be deleted while the menu is open.
    if (self != nullptr && controlAlive != nullptr)
        handlePopupMenuResult (control, result);
}

std::unique_ptr<juce::XmlElement> Parameter::createParameterXml (const juce::String& suffix, int xmlFlags)
{
    auto element = std::make_unique<juce::XmlElement> ("parameter");
    // The suffix becomes part of the stored name; restoreFromParentXml finds the element only when
    // given the same one.
    element->setAttribute ("name", getName() + suffix);
    element->setAttribute ("value", getValue());
    ModulationTarget::writeXml (element.get(), xmlFlags);
    return element;
}

void Parameter::addToParentXml (juce::XmlElement& parent, int xmlFlags, const juce::String& suffix)
{
    parent.addChildElement (createParameterXml (suffix, xmlFlags).release());
}

void Parameter::restoreFromParentXml (const juce::XmlElement& element, int xmlFlags,
                                      juce::UndoManager* undoManager, const juce::String& suffix)
{
    if (locked)
        return;

    const auto fullName = getName() + suffix;
    const juce::XmlElement* found = nullptr;

    // Accepts three shapes: the matching parameter element itself, a "parameters" container whose
    // children may have any tag, or another parent, of which only direct "parameter" children
    // count. The first match wins.
    if (element.hasTagName ("parameter") && element.getStringAttribute ("name") == fullName)
    {
        found = &element;
    }
    else if (element.hasTagName ("parameters"))
    {
        for (auto* child : element.getChildIterator())
        {
            if (child->getStringAttribute ("name") == fullName)
            {
                found = child;
                break;
            }
        }
    }
    else
    {
        for (auto* child : element.getChildWithTagNameIterator ("parameter"))
        {
            if (child->getStringAttribute ("name") == fullName)
            {
                found = child;
                break;
            }
        }
    }

    if (found == nullptr)
        return;

    const auto previousClamp = clamp;
    // Clamping is off so that a stored value outside the current range comes back as saved. It
    // must stay off until the value is set, and the undoable change is performed within that span
    // too.
    clamp = false;

    // An attribute that bears the parameter's full name takes precedence over "value".
    const auto newValue = found->hasAttribute (fullName) ? readStoredNumber (*found, fullName, getDefault())
                                                         : readStoredNumber (*found, "value", 0.0);

    // JUCE parses "inf"; with clamping off it would go straight into DSP.
    if (std::isfinite (newValue))
    {
        if (undoManager != nullptr)
            undoManager->perform (new UndoableParameterChange (*this, newValue));
        else
            setValue (newValue);
    }

    // Modulation is read even when the number was rejected.
    ModulationTarget::readXml (found, xmlFlags, undoManager);
    clamp = previousClamp;
}

void Parameter::writeXml (juce::XmlElement* element, int xmlFlags)
{
    if (element == nullptr)
        return;

    element->setAttribute ("name", getName());
    element->setAttribute ("value", getValue());
    ModulationTarget::writeXml (element, xmlFlags);
}

void Parameter::readXml (const juce::XmlElement* element, int xmlFlags, juce::UndoManager* undoManager)
{
    // Only a full-state read gets past the lock.
    if (element == nullptr || (xmlFlags != XmlFlags::fullState && locked))
        return;

    locked = element->getBoolAttribute ("locked", locked);

    // A missing value keeps the current one, and clamping stays as it is, unlike in
    // restoreFromParentXml.
    const auto newValue = readStoredNumber (*element, "value", getValue());
    if (std::isfinite (newValue))
        setValue (newValue, undoManager);

    setName (element->getStringAttribute ("name"));
    ModulationTarget::readXml (element, xmlFlags, undoManager);
}
