#pragma once
// The pens' requests routed to their stage's worker centres (installed by the
// game's root).
#include "core/ports.h"

namespace farm {

class CentreWorkerPort : public WorkerPort {
 public:
  void RequestFeed(Stage* stage, FeedReceiver* bucket, int count) override;
  void RequestProduce(Stage* stage, ProductItem* product) override;
  void RemoveProduce(Stage* stage, ProductItem* product) override;
  void AddProductStack(Stage* stage, eng::Component* stack) override;
};

}  // namespace farm
