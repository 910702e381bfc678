#pragma once

#include "MultiFXChainElement.h"

#include "Orbolib/core/PropertySource.h"
#include "Orbolib/core/XmlAbleFactory.h"

/**
    The factory of one effect type. Its name is the type name every element of the type writes as
    "typename", and the text of its menu entry.
*/
class MultiFXChainElementFactory : public XmlAbleFactoryT<MultiFXChainElement>, public PropertySource
{
public:
    explicit MultiFXChainElementFactory (const juce::String& typeName);
    ~MultiFXChainElementFactory() override;

    /** The element's "typename" equals the factory's name (case-sensitive; missing reads as empty). */
    bool canCreate (const juce::XmlElement* element) override;

    /** Every factory for ordinary chains; in a voice chain only those whose effect may run per voice. */
    bool isAvailable (int menuFlags) override;

    /** The lower-cased name when the icon sheet has such an icon, else "fx". */
    juce::String getIconName() const override;

    /** Whether the effect may run in a per-voice chain; false unless the effect says so. */
    virtual bool isAvailableInVoiceChain() const { return false; }

    juce::String getEffectTypeName() const { return getName(); }
    virtual juce::String getDisplayName() const = 0;

    juce::String getPropertySectionName() override { return getName(); }

    /** The menu of the options of a choice parameter (ids 1 + option index). */
    static juce::PopupMenu buildOptionMenu (Parameter& choice);

    /** Takes a result of buildOptionMenu without undo; 0 (dismissed) keeps the value. */
    static void applyOptionMenuResult (Parameter& choice, int result);

protected:
    /** For an element made from the add menu (no stored element), asks which option the choice
        parameter starts with. */
    void askForOption (const juce::XmlElement* element, Parameter& choice);

    /** Shows a menu synchronously; tests replace it. */
    virtual int showMenu (juce::PopupMenu& menu) { return menu.show(); }
};

/**
    The factory of one element class T: its type name (also the menu text), its icon (empty: the
    base's choice) and whether the effect may run per voice.
*/
template <class T, bool voiceCapable = false>
class MultiFXChainElementFactoryT : public MultiFXChainElementFactory
{
public:
    explicit MultiFXChainElementFactoryT (const juce::String& typeName, const juce::String& icon = {})
        : MultiFXChainElementFactory (typeName)
        , iconName (icon)
    {
    }

    XmlAbleFactoryProduct* createInstance (const juce::XmlElement*) override { return new T(); }
    bool isAvailableInVoiceChain() const override { return voiceCapable; }
    juce::String getDisplayName() const override { return getName(); }

    juce::String getIconName() const override
    {
        return iconName.isNotEmpty() ? iconName : MultiFXChainElementFactory::getIconName();
    }

private:
    juce::String iconName;
};
