#include "Orbolib/fx/TanH.h"

#include <gtest/gtest.h>

TEST (TanH, derivesItsValuesFromEveryParameterChange)
{
    struct Case
    {
        double softness, flavor, saturation;
        int softnessIndex, flavorValue;
        double saturationSquared;
    };

    TanH tanh;
    EXPECT_EQ (tanh.getSoftnessIndex(), 1);
    EXPECT_EQ (tanh.getFlavor(), 3);
    EXPECT_EQ (tanh.getSaturationSquared(), 0.0);

    for (const auto& c :
         {Case{3, 5, 0.5, 0, 5, 0.25}, Case{1, 1, 1.0, 2, 1, 1.0}, Case{2, 4, 0.1, 1, 4, 0.01}})
    {
        tanh.getSoftness().setValue (c.softness);
        tanh.getFlavorParameter().setValue (c.flavor);
        tanh.getSaturation().setValue (c.saturation);
        EXPECT_EQ (tanh.getSoftnessIndex(), c.softnessIndex);
        EXPECT_EQ (tanh.getFlavor(), c.flavorValue);
        EXPECT_DOUBLE_EQ (tanh.getSaturationSquared(), c.saturationSquared);
    }

    EXPECT_EQ (tanh.getSoftness().getText(), "II") << "Roman option names";
    EXPECT_EQ (tanh.getFlavorParameter().getIconName(), "salt");
}

TEST (TanH, restoredValuesOutOfRangeGiveIndicesInRange)
{
    // A restore stores values unclamped; the compressor indexes its tables with these.
    TanH tanh;
    auto xml = juce::parseXML ("<p><parameter name=\"Softness\" value=\"-7\"/>"
                               "<parameter name=\"Flavor\" value=\"1e9\"/></p>");
    tanh.getSoftness().restoreFromParentXml (*xml, 0, nullptr);
    tanh.getFlavorParameter().restoreFromParentXml (*xml, 0, nullptr);
    ASSERT_EQ (tanh.getSoftness().getValue(), -7.0);

    EXPECT_EQ (tanh.getSoftnessIndex(), 2);
    EXPECT_EQ (tanh.getFlavor(), 5);
}

TEST (TanH, smoothingCoefficientsSumToOne)
{
    TanH tanh;
    tanh.setSmoothing (1.0);
    EXPECT_DOUBLE_EQ (tanh.getA1(), 0.99900001);
    EXPECT_NEAR (tanh.getB0(), 0.00099999, 1e-15);
    EXPECT_NEAR (tanh.getGain(), 1000.01, 0.001);
    EXPECT_DOUBLE_EQ (tanh.getB0() + tanh.getA1(), 1.0);
    EXPECT_DOUBLE_EQ (tanh.getGain() * tanh.getB0(), 1.0);
}
