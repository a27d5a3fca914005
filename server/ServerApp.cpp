/*
 * Builds the parts in the order they depend on each other: the store, the write queue on it, the
 * service on both, the listener last. Stop halts the listener, then the queue.
 */
#include "server/ServerApp.h"

namespace server {

ServerApp::ServerApp(ServerConfig config) : config_(std::move(config)) {
  if (config_.db.empty()) config_.db = DefaultDatabase();
  StoreOptions options;
  options.durable = config_.durable;
  options.readConnections = config_.readConnections;
  store_ = OpenStore(config_.db, options);
  writes_ = std::make_unique<WriteQueue>(*store_, config_.groupCommit, std::size_t(config_.maxBatch),
                                         [this](std::size_t n) { metrics_.Batch(n); });
  service_ = std::make_unique<Service>(config_, *store_, *writes_, metrics_);
  http_ = std::make_unique<HttpServer>(
      config_.http, [this](const HttpRequest& r) {
        metrics_.SetOpenConnections(http_->OpenConnections());
        return service_->Handle(r);
      },
      [this](const HttpRequest& r) { return service_->BodyLimit(r); },
      [this](int, const char* reason) { metrics_.Rejection(reason); });
  http_->Listen(config_.listen);
}

ServerApp::~ServerApp() { Stop(); }

void ServerApp::Start() { http_->Start(); }

void ServerApp::Stop() {
  // The destructor calls Stop again, so a second call must do nothing.
  if (stopped_) return;
  stopped_ = true;
  // The listener goes first: requests still being answered may submit writes, which need the queue
  // running.
  http_->Stop();
  writes_->Stop();
}

}  // namespace server
