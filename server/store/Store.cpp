/*
 * Chooses the store from the start of db: either PostgreSQL prefix selects PostgresStore, anything
 * else is an SQLite path.
 */
#include "server/store/Store.h"

#include "server/store/PostgresStore.h"
#include "server/store/SqliteStore.h"

namespace server {

std::unique_ptr<Store> OpenStore(const std::string& db, const StoreOptions& options) {
  if (db.rfind("postgresql://", 0) == 0 || db.rfind("postgres://", 0) == 0)
    return std::make_unique<PostgresStore>(db, options);
  return std::make_unique<SqliteStore>(db, options);
}

}  // namespace server
