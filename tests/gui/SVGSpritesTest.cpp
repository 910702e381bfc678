/*
 * Checks how an icon id becomes an outline and then a coloured drawable. SVGIcon is tested as the
 * single instance over the real sheet, SVGSprites over a small sheet written out below, whose XML
 * the tests can change behind its back. A lookup searches the first group for the exact id and
 * keeps the outline it finds, while a miss is searched again next time. The last test follows an
 * icon name from a factory into a popup menu.
 */
#include "Orbolib/gui/BriskoLook.h"
#include "Orbolib/gui/SVGIcon.h"

#include <gtest/gtest.h>

namespace
{
// Every id the system asks the sheet for ("start" aside, which has no drawing).
const char* const requiredIds[] = {
    "A",
    "add",
    "aiff",
    "attack",
    "autoMakeup",
    "automation",
    "B",
    "bitcrush",
    "boostRatio",
    "bottom",
    "bp",
    "bp-freq",
    "bypassCurve",
    "c_all",
    "c_left",
    "c_mid",
    "c_right",
    "c_side",
    "ceiling",
    "center_h",
    "checked",
    "clear",
    "clear2",
    "clock",
    "close",
    "delete",
    "dry",
    "duplicate",
    "dynamicsBypass",
    "empty",
    "envelope",
    "envelopefollower",
    "eq",
    "eqFreq",
    "eqGain",
    "eqgraph",
    "eqlist",
    "eye",
    "flac",
    "fps",
    "freeze",
    "fx",
    "gainQ",
    "gainRange",
    "gauge",
    "gear",
    "globe",
    "graph",
    "help",
    "hp",
    "hp-freq",
    "hs",
    "hs-freq",
    "hs-gain",
    "jack",
    "KA-V-E-Licon",
    "keyboard",
    "knee",
    "knee2",
    "layer",
    "leftComic",
    "lfo",
    "link",
    "linphase",
    "listen",
    "load",
    "lock",
    "loop",
    "lp",
    "lp-freq",
    "lr",
    "ls",
    "ls-freq",
    "ls-gain",
    "Lumofexicon",
    "mac",
    "makeup",
    "map",
    "midi",
    "midiChannel",
    "midiSelect",
    "minimized",
    "minphase",
    "mirrorY",
    "mixer",
    "ms",
    "mute",
    "note",
    "nt",
    "nt-freq",
    "offset",
    "ogg",
    "pad",
    "pads",
    "pan",
    "percentage",
    "phase",
    "phaseFlip",
    "pingpong",
    "pk",
    "pk-freq",
    "pk-gain",
    "play",
    "power",
    "q",
    "qlampIcon",
    "random",
    "range",
    "ratio",
    "references",
    "refresh",
    "release",
    "rev",
    "reverse",
    "rightComic",
    "salt",
    "saturation",
    "saturationBypass",
    "save",
    "scissors",
    "semiChecked",
    "shot",
    "sidechain",
    "smooth",
    "snapshot",
    "solo",
    "sortElle",
    "splitChain",
    "star",
    "starFilter",
    "stereo",
    "subChain",
    "svf",
    "tag",
    "tempo",
    "threshold",
    "tolmaIcon",
    "top",
    "transient",
    "viewCurve",
    "vinyl",
    "volume",
    "wav",
    "WendelIcon",
    "wet",
    "x2",
    "xfade",
    "zero",
    // used by other parts of the kit and the editors
    "logo",
    "logo3",
    "user",
    "left",
    "right",
    "maximize",
    "inputSaturation",
    "outputSaturation",
};

TEST (IconSheet, holdsEveryIconTheSystemNames)
{
    auto* sheet = SVGIcon::getInstance();
    ASSERT_NE (sheet, nullptr);
    EXPECT_EQ (sheet, SVGIcon::getInstance());
    // Guards the list itself: adding or dropping an id means changing this number too.
    EXPECT_EQ (std::size (requiredIds), 156u);

    for (const auto* id : requiredIds)
    {
        SCOPED_TRACE (id);
        EXPECT_TRUE (sheet->hasIcon (id));
        const auto path = sheet->getIconPath (id);
        EXPECT_FALSE (path.isEmpty());
        // A path can hold elements and still have no extent, such as a lone vertical line, so the
        // width is checked besides isEmpty().
        EXPECT_GT (path.getBounds().getWidth(), 0.0f);
    }
}

TEST (IconSheet, startHasNoDrawing)
{
    // An id without a drawing gives an empty path and no error, so callers may ask for "start"
    // like any other id.
    EXPECT_FALSE (SVGIcon::getInstance()->hasIcon ("start"));
    EXPECT_TRUE (SVGIcon::getInstance()->getIconPath ("start").isEmpty());
}

TEST (IconSheet, iconsShareOneSquareGrid)
{
    // Consumers scale icons by their bounds, so icons keep their relative sizes only on one grid.
    for (const auto* id : {"play", "close", "add", "lock", "x2"})
    {
        SCOPED_TRACE (id);
        const auto bounds = SVGIcon::getInstance()->getIconPath (id).getBounds();
        // The bounds are those of the outline itself, so each of these icons has to reach all four
        // edges of its 24 x 24 cell.
        EXPECT_NEAR (bounds.getWidth(), 24.0f, 0.01f);
        EXPECT_NEAR (bounds.getHeight(), 24.0f, 0.01f);
    }
}

TEST (IconSheet, menuDrawableTakesTheHighlightColourAndRowHeight)
{
    const auto* look = BriskoLook::getInstance();

    for (const bool highlighted : {true, false})
    {
        SCOPED_TRACE (highlighted);
        auto drawable = SVGIcon::getInstance()->createIconDrawable ("gear", highlighted);
        ASSERT_NE (drawable, nullptr);
        // The colour is fixed when the drawable is made, so a highlighted and a plain item need a
        // drawable each.
        EXPECT_EQ (drawable->getFill().colour, highlighted ? look->accentColour : look->textColour);
        EXPECT_NEAR (drawable->getPath().getBounds().getWidth(), 24.0f, 0.01f);
    }

    // An empty id gives null, which lets a menu item go without an image.
    EXPECT_EQ (SVGIcon::getInstance()->createIconDrawable ({}, true), nullptr);
}

//==============================================================================
// A sheet shaped like the real one: definitions, metadata, then two groups.
const char* const fixtureSheet = R"(<?xml version="1.0"?>
<svg xmlns="http://www.w3.org/2000/svg">
  <defs><path id="inDefs" d="M0 0L1 0L1 1Z"/></defs>
  <metadata/>
  <g id="layer1">
    <path id="wide" d="M10 10 L30 10 L30 20 L10 20 Z"/>
    <path id="Case" d="M0 0 L5 0 L5 5 Z"/>
    <path id="twice" d="M0 0 L2 0 L2 2 Z"/>
    <path id="twice" d="M0 0 L8 0 L8 8 Z"/>
    <path id="noData"/>
  </g>
  <g id="layer2">
    <path id="secondLayer" d="M0 0 L5 0 L5 5 Z"/>
  </g>
</svg>)";

struct SVGSpritesFixture : ::testing::Test
{
    // The parsed tree is released into root first and then handed to the sprites, so root stays
    // usable for changing the sheet later. Members are initialised in the order of their
    // declaration, so root must stay declared above sprites; the other way round the sprites would
    // get an uninitialised pointer.
    SVGSpritesFixture()
        : root (juce::parseXML (fixtureSheet).release())
        , sprites (std::unique_ptr<juce::XmlElement> (root))
    {
    }

    juce::XmlElement* root; // owned by the sprites
    SVGSprites sprites;
};

TEST_F (SVGSpritesFixture, findsIconsOfTheFirstGroupOnlyByExactId)
{
    struct Case
    {
        const char* id;
        bool found;
    };

    // The misses each rule out a looser search: other letter case, a path in the definitions, one
    // in the second group, the id of the group itself, an empty id and a mere beginning of "wide".
    const Case cases[] = {
        {"wide", true},         {"Case", true},    {"case", false}, {"CASE", false}, {"inDefs", false},
        {"secondLayer", false}, {"layer1", false}, {"", false},     {"wid", false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        EXPECT_EQ (sprites.hasIcon (c.id), c.found);
        // For these ids, found and not empty mean the same. "noData" would break that, so it has
        // its own test below.
        EXPECT_EQ (!sprites.getIconPath (c.id).isEmpty(), c.found);
    }
}

TEST_F (SVGSpritesFixture, firstOfTwoEqualIdsWins)
{
    // The first outline is 2 wide and the second 8, so the width tells which one was taken.
    EXPECT_FLOAT_EQ (sprites.getIconPath ("twice").getBounds().getWidth(), 2.0f);
}

TEST_F (SVGSpritesFixture, iconWithoutPathDataIsThereButEmpty)
{
    // hasIcon() says that the id is in the sheet, not that there is something to draw.
    EXPECT_TRUE (sprites.hasIcon ("noData"));
    EXPECT_TRUE (sprites.getIconPath ("noData").isEmpty());
}

TEST_F (SVGSpritesFixture, unknownIdIsSearchedAgainNextTime)
{
    // Both calls must miss before the icon is added, or the test would not show that a miss leaves
    // no trace.
    EXPECT_TRUE (sprites.getIconPath ("late").isEmpty());
    EXPECT_FALSE (sprites.hasIcon ("late"));

    // Had the miss been cached, an icon that turns up later would stay invisible.
    auto* late = root->getChildByName ("g")->createNewChildElement ("path");
    // The new path goes into the first child named "g", which is the group that lookups search; in
    // the second group it would stay unfound.
    late->setAttribute ("id", "late");
    late->setAttribute ("d", "M0 0 L3 0 L3 3 Z");

    EXPECT_TRUE (sprites.hasIcon ("late"));
    EXPECT_FLOAT_EQ (sprites.getIconPath ("late").getBounds().getWidth(), 3.0f);
}

TEST_F (SVGSpritesFixture, foundIconIsParsedOnceAndHandedOutAsCopies)
{
    auto first = sprites.getIconPath ("wide");
    // The outline runs from x 10 to 30 and y 10 to 20, hence 20 x 10 at (10, 10). This first call
    // also fills the cache, so it has to come before the sheet is changed.
    EXPECT_EQ (first.getBounds(), juce::Rectangle<float> (10, 10, 20, 10));

    // Neither a change of the sheet nor of a handed-out copy reaches the cached outline.
    root->getChildByName ("g")->getChildByAttribute ("id", "wide")->setAttribute ("d", "M0 0 L1 0 L1 1 Z");
    first.applyTransform (juce::AffineTransform::scale (5.0f));

    // A second parse would give a width of 1, and a shared outline would give 100 after the
    // scaling by 5.
    EXPECT_EQ (sprites.getIconPath ("wide").getBounds(), juce::Rectangle<float> (10, 10, 20, 10));
}

TEST_F (SVGSpritesFixture, drawableIsScaledIntoTheSquareKeepingProportions)
{
    // The longer side sets the factor: 24 / 20 = 1.2 turns 20 x 10 into 24 x 12. Fitting the
    // height instead would take 2.4 and make the icon 48 wide.
    auto drawable = sprites.createDrawable ("wide", 24, juce::Colours::red);
    ASSERT_NE (drawable, nullptr);

    const auto bounds = drawable->getPath().getBounds();
    EXPECT_NEAR (bounds.getWidth(), 24.0f, 0.01f);
    EXPECT_NEAR (bounds.getHeight(), 12.0f, 0.01f);
    // The exact height at which the icon sits is left open; it only has to lie within the square,
    // with 0.01 allowed for rounding.
    EXPECT_GE (bounds.getY(), 0.0f);
    EXPECT_LE (bounds.getBottom(), 24.01f);
    EXPECT_EQ (drawable->getFill().colour, juce::Colours::red);
}

TEST_F (SVGSpritesFixture, drawableOfEmptyIdIsNullAndOfUnknownIdIsEmpty)
{
    // The two failures differ: an empty id means that no icon is wanted and gives null, while an
    // unknown id gives a drawable with nothing in it. Callers therefore have to check for null
    // where the id may be empty.
    EXPECT_EQ (sprites.createDrawable ("", 24, juce::Colours::white), nullptr);

    auto unknown = sprites.createDrawable ("nothing", 24, juce::Colours::white);
    ASSERT_NE (unknown, nullptr);
    EXPECT_TRUE (unknown->getPath().isEmpty());
}

TEST (SVGSprites, sheetThatIsNoDocumentHasNoIcons)
{
    // A null document, as parseXML returns for text it cannot parse, has to be accepted and act as
    // a sheet without icons.
    SVGSprites none (nullptr);
    EXPECT_FALSE (none.hasIcon ("play"));
    EXPECT_TRUE (none.getIconPath ("play").isEmpty());

    // The id exists here, but directly under the root. Without a group there is nothing to search,
    // so it is not found.
    SVGSprites noGroup (juce::parseXML ("<svg><path id=\"play\" d=\"M0 0 L1 1 L0 1 Z\"/></svg>"));
    EXPECT_FALSE (noGroup.hasIcon ("play"));
}
} // namespace

#include "Orbolib/core/MenuIcons.h"
#include "Orbolib/core/XmlAbleFactoryManager.h"

namespace
{
// Exists only to be listed in a menu: it refuses to create anything, and its icon name is an id
// that the real sheet holds.
struct GearFactory : XmlAbleFactory
{
    GearFactory() : XmlAbleFactory ("gears") {}
    bool canCreate (const juce::XmlElement*) override { return false; }
    XmlAbleFactoryProduct* createInstance (const juce::XmlElement*) override { return nullptr; }
    juce::String getIconName() const override { return "gear"; }
};
} // namespace

TEST (MenuIcons, factoryMenuItemsTakeTheirIconFromTheSheetOnceTheLookExists)
{
    // The look has to exist before addToMenu, since the items get their image while they are
    // added.
    BriskoLook::getInstance();
    XmlAbleFactoryManager manager;
    manager.registerFactory (new GearFactory(), "fx");

    juce::PopupMenu menu;
    manager.addToMenu (menu, 1, 0);
    juce::PopupMenu::MenuItemIterator it (menu);
    // The iterator starts before the first item, so next() must succeed before getItem() may be
    // used.
    ASSERT_TRUE (it.next());
    ASSERT_NE (it.getItem().image, nullptr);
    // An image that is not null is not enough, because an unknown id also yields a drawable.
    // Bounds with an extent show that the outline was really found.
    EXPECT_FALSE (it.getItem().image->getDrawableBounds().isEmpty());
}
