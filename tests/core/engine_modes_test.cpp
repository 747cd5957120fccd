#include "core/batch/engine_modes.h"

#include <gtest/gtest.h>

namespace pictaro {
namespace {

// Every stored rule gives the engine's mode of the same meaning, and a
// number outside the list (a file written by a later version) gives what a
// missing key gives.
TEST(EngineModes, EachRuleGivesTheEnginesModeOfTheSameMeaning) {
  const struct {
    TColorProfileRule rule;
    TColorProfileMode mode;
  } profiles[] = {{TColorProfileRule::ConvertToSrgb, TColorProfileMode::ConvertToSrgb},
                  {TColorProfileRule::KeepOriginal, TColorProfileMode::Keep},
                  {TColorProfileRule::Ignore, TColorProfileMode::Ignore},
                  {FromStoredNumber<TColorProfileRule>(7), TColorProfileMode::ConvertToSrgb}};
  for (const auto& c : profiles) EXPECT_EQ(ColorProfileMode(c.rule), c.mode) << "ColorProfile=" << StoredNumber(c.rule);
  const struct {
    TMetadataRule rule;
    TMetadataKeep keep;
  } metadata[] = {{TMetadataRule::Strip, TMetadataKeep::Nothing},
                  {TMetadataRule::Keep, TMetadataKeep::All},
                  {TMetadataRule::NoGps, TMetadataKeep::AllButPosition},
                  {FromStoredNumber<TMetadataRule>(7), TMetadataKeep::All}};
  for (const auto& c : metadata) EXPECT_EQ(MetadataKeep(c.rule), c.keep) << "KeepMetadata=" << StoredNumber(c.rule);
}

}  // namespace
}  // namespace pictaro
