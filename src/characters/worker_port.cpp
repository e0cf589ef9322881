#include "characters/worker_port.h"

#include "characters/worker_center.h"
#include "stage/stage.h"

namespace farm {

void CentreWorkerPort::RequestFeed(Stage* stage, FeedReceiver* bucket, int count) {
  WorkerCenter* c = stage ? stage->GetFeedWorkerCenter() : nullptr;
  if (c) c->RequestFeed(bucket, count);
}

void CentreWorkerPort::RequestProduce(Stage* stage, ProductItem* product) {
  if (WorkerCenter* c = stage ? stage->GetProduceWorkerCenter() : nullptr) c->RequestProduce(product);
}

void CentreWorkerPort::RemoveProduce(Stage* stage, ProductItem* product) {
  if (WorkerCenter* c = stage ? stage->GetProduceWorkerCenter() : nullptr) c->RemoveProduce(product);
}

void CentreWorkerPort::AddProductStack(Stage* stage, eng::Component* stack) {
  WorkerCenter* c = stage ? stage->GetProduceWorkerCenter() : nullptr;
  if (c) c->AddProductStack(dynamic_cast<ProductSource*>(stack));
}

}  // namespace farm
