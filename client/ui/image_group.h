// One alpha for every image under a node: each frame, after all Update steps, the images found
// on the first pass (on the node and its active descendants, depth first) get Alpha, keeping
// their own red, green and blue. Images added later are not picked up.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/ui/image.h"

class ImageGroup : public engine::Component {
  public:
    /// Bound in the scene data; not clamped.
    float Alpha = 1;

    void Reflect(engine::FieldVisitor& fields) override;

  protected:
    void LateUpdate() override;
    void OnDestroy() override { _images.clear(); }

  private:
    std::vector<engine::Ref<engine::Image>> _images;
    bool _collected = false;
};
