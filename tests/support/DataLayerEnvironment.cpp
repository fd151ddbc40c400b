// Every client test program runs inside one data layer, as the program does.
#include "core/QmDataLayer.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class DataLayerEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { m_layer = std::make_unique<TQmDataLayer>(); }
    void TearDown() override { m_layer.reset(); }

private:
    std::unique_ptr<TQmDataLayer> m_layer;
};

[[maybe_unused]] const ::testing::Environment *const environment =
    ::testing::AddGlobalTestEnvironment(new DataLayerEnvironment);

} // namespace
