#pragma once
#include <memory>
#include <string>

#include "server/Config.h"
#include "server/Metrics.h"
#include "server/Service.h"
#include "server/http/HttpServer.h"
#include "server/store/Store.h"
#include "server/store/WriteQueue.h"

namespace server {

// The whole service in one object: the store, the write queue, the routes and the listener.
// `polestrike-server serve` runs one; tests and the load bench run them in their own process.
class ServerApp {
 public:
  // Opens the store (creating its tables) and binds the listening address. Throws StoreError or
  // std::runtime_error with a message fit for the operator.
  explicit ServerApp(ServerConfig config);
  ~ServerApp();

  void Start();
  // Stops taking connections, answers the requests under way, commits every queued write.
  void Stop();

  int Port() const { return http_->Port(); }
  std::string Address() const { return http_->Address(); }
  const ServerConfig& Config() const { return config_; }
  std::size_t OpenConnections() const { return http_->OpenConnections(); }
  Store& GetStore() { return *store_; }
  Service& GetService() { return *service_; }
  Metrics& GetMetrics() { return metrics_; }

 private:
  ServerConfig config_;
  Metrics metrics_;
  std::unique_ptr<Store> store_;
  std::unique_ptr<WriteQueue> writes_;
  std::unique_ptr<Service> service_;
  std::unique_ptr<HttpServer> http_;
  bool stopped_ = false;
};

}  // namespace server
