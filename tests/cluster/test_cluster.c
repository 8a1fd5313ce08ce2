/* The extended form on a Galera cluster (tests/cluster/galera.sh), with the
 * table cluster_item of cluster.sql:
 *   - insert_ClusterItem on each node hands back the key the node gave: the
 *     nodes' keys are auto_increment_increment (the cluster size) apart, each
 *     node on its own auto_increment_offset;
 *   - a row inserted on node 1 and read at once by select_ClusterItem_ByKey
 *     on node 2: with wsrep_sync_wait=1 every row is found; how many are
 *     found with wsrep_sync_wait=0 is printed, as a measurement;
 *   - two transactions on two nodes that update one row with
 *     update_ClusterItem_ByKey: the first COMMIT commits, the second fails
 *     with 1213 / SQLSTATE 40001 (the cluster's certification), and both
 *     nodes keep the first one's row.
 * The argument is node 1's socket, DIR/node1/mysql.sock of the cluster in
 * DIR; DIR/ports names every node (galera.sh).  Node 1 is reached through
 * its TCP port, the others through their sockets. */
#define _POSIX_C_SOURCE 200809L
#define TABLE "cluster"
#define TEST_DATABASE "corvenda_cluster"

#include "cluster_item.h"

#include <time.h>

#include "check.h"

#define MAX_NODES 9
#define READ_ROWS 2000
#define CONFLICT_ROUNDS 10

typedef struct {
    int number;
    unsigned int port;
    char socket[512];
} Node;

static Node nodes[MAX_NODES];
static int node_count;

/* DIR/ports: "K SQL_PORT SOCKET GALERA_PORT IST_PORT SST_PORT" a line. */
static void read_ports(const char *node1_socket)
{
    char path[600], line[1024];
    const char *end = strstr(node1_socket, "/node1/mysql.sock");
    if (end == NULL) fatal("%s is not DIR/node1/mysql.sock", node1_socket);
    snprintf(path, sizeof(path), "%.*s/ports", (int)(end - node1_socket), node1_socket);
    FILE *file = fopen(path, "r");
    if (file == NULL) fatal("cannot read %s", path);
    while (node_count < MAX_NODES && fgets(line, sizeof(line), file)) {
        Node *node = &nodes[node_count];
        if (sscanf(line, "%d %u %511s", &node->number, &node->port, node->socket) != 3)
            fatal("bad line in %s: %s", path, line);
        if (node->number != node_count + 1) fatal("%s: node %d on line %d", path, node->number, node_count + 1);
        node_count++;
    }
    fclose(file);
    if (node_count < 2) fatal("%s names %d node(s); the tests need two at least", path, node_count);
}

static MYSQL *connect_node(int k)
{
    const Node *node = &nodes[k - 1];
    MYSQL *db = mysql_init(NULL);
    unsigned int tcp = MYSQL_PROTOCOL_TCP;
    if (db == NULL) fatal("mysql_init failed");
    if (k == 1 && mysql_options(db, MYSQL_OPT_PROTOCOL, &tcp)) fatal("no TCP");
    if (!mysql_real_connect(db, k == 1 ? "127.0.0.1" : NULL, "corvenda", "corvenda-test", TEST_DATABASE,
                            k == 1 ? node->port : 0, k == 1 ? NULL : node->socket, 0))
        fatal("cannot connect to node %d (%s): %s", k, k == 1 ? "127.0.0.1" : node->socket, mysql_error(db));
    run_sql(db, "SET SESSION sql_mode = 'STRICT_ALL_TABLES', time_zone = '+00:00'");
    return db;
}

static void new_item(ST_ClusterItem *item, const char *label, int qty)
{
    memset(item, 0, sizeof(*item));
    item->IdIsNull = 1;   /* the node gives the key */
    snprintf(item->Label, sizeof(item->Label), "%s", label);
    item->Qty = qty;
}

static void insert_on(MYSQL *db, DbSession *session, int k, ST_ClusterItem *item)
{
    DbError err;
    if (insert_ClusterItem(db, session, item, &err) != FUNC_SUCCESS)
        fatal("insert_ClusterItem on node %d: %u %s %s", k, err.number, err.sqlstate, err.message);
    if (item->IdIsNull || item->Id == 0) fatal("insert_ClusterItem on node %d gave no key", k);
}

static double seconds_since(const struct timespec *begin)
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (double)(now.tv_sec - begin->tv_sec) + (double)(now.tv_nsec - begin->tv_nsec) / 1e9;
}

/* Each node's key of insert_ClusterItem is on its own offset, keys of one
 * node the cluster size apart. */
static void keys_of_nodes(MYSQL **db, DbSession *sessions)
{
    long long offsets[MAX_NODES];
    int k, j;
    step = "keys of nodes";
    for (k = 1; k <= node_count; k++) {
        long long increment = sql_count(db[k - 1], "SELECT @@auto_increment_increment");
        offsets[k - 1] = sql_count(db[k - 1], "SELECT @@auto_increment_offset");
        if (increment != node_count)
            failure("node %d: auto_increment_increment %lld, want the cluster size %d", k, increment, node_count);
        for (j = 1; j < k; j++)
            if (offsets[j - 1] == offsets[k - 1])
                failure("nodes %d and %d share auto_increment_offset %lld", j, k, offsets[k - 1]);

        ST_ClusterItem first, second;
        new_item(&first, "key-first", k);
        new_item(&second, "key-second", k);
        insert_on(db[k - 1], &sessions[k - 1], k, &first);
        insert_on(db[k - 1], &sessions[k - 1], k, &second);
        printf("node %d: offset %lld, keys %u and %u\n", k, offsets[k - 1], first.Id, second.Id);
        if (second.Id != first.Id + (unsigned)node_count)
            failure("node %d: keys %u then %u, want %d apart", k, first.Id, second.Id, node_count);
        if ((long long)(first.Id % (unsigned)node_count) != offsets[k - 1] % node_count)
            failure("node %d: key %u is not on its offset %lld (increment %d)", k, first.Id, offsets[k - 1],
                    node_count);
        /* The row is read back on the node that stored it. */
        ST_ClusterItem read;
        DbError err;
        memset(&read, 0, sizeof(read));
        read.Id = first.Id;
        if (select_ClusterItem_ByKey(db[k - 1], &sessions[k - 1], &read, &err) != FUNC_SUCCESS)
            failure("node %d: select_ClusterItem_ByKey(%u): %u %s", k, first.Id, err.number, err.message);
        else if (read.Qty != k || strcmp(read.Label, "key-first") != 0)
            failure("node %d: row %u read back as '%s' %d", k, first.Id, read.Label, read.Qty);
    }
}

/* READ_ROWS rows inserted on node 1, each read by key on node 2 right after
 * its insert returned; the count found with wsrep_sync_wait of 0 and 1. */
static void read_after_write(MYSQL **db, DbSession *sessions)
{
    int sync_wait, i;
    for (sync_wait = 0; sync_wait <= 1; sync_wait++) {
        struct timespec begin;
        int found = 0;
        step = sync_wait ? "read on node 2, wsrep_sync_wait=1" : "read on node 2, wsrep_sync_wait=0";
        run_sql(db[1], "SET SESSION wsrep_sync_wait = %d", sync_wait);
        clock_gettime(CLOCK_MONOTONIC, &begin);
        for (i = 0; i < READ_ROWS; i++) {
            ST_ClusterItem item, read;
            DbError err;
            char label[32];
            snprintf(label, sizeof(label), "read-%d-%d", sync_wait, i);
            new_item(&item, label, i);
            insert_on(db[0], &sessions[0], 1, &item);
            memset(&read, 0, sizeof(read));
            read.Id = item.Id;
            int rc = select_ClusterItem_ByKey(db[1], &sessions[1], &read, &err);
            if (rc == FUNC_SUCCESS) {
                found++;
                if (read.Qty != i || strcmp(read.Label, label) != 0)
                    failure("row %u read on node 2 as '%s' %d, want '%s' %d", item.Id, read.Label, read.Qty,
                            label, i);
            } else if (rc != NOT_FOUND) {
                fatal("select_ClusterItem_ByKey(%u) on node 2: %u %s %s", item.Id, err.number, err.sqlstate,
                      err.message);
            }
        }
        printf("wsrep_sync_wait=%d: %d of %d rows inserted on node 1 found at once on node 2 (%.2f s)\n",
               sync_wait, found, READ_ROWS, seconds_since(&begin));
        if (sync_wait == 1 && found != READ_ROWS)
            failure("with wsrep_sync_wait=1 node 2 found %d of %d rows", found, READ_ROWS);
    }
}

static void update_in(MYSQL *db, DbSession *session, int k, unsigned int id, int qty)
{
    ST_ClusterItem item;
    DbError err;
    new_item(&item, "conflict", qty);
    item.IdIsNull = 0;
    item.Id = id;
    run_sql(db, "START TRANSACTION");
    if (update_ClusterItem_ByKey(db, session, &item, &err) != FUNC_SUCCESS)
        fatal("update_ClusterItem_ByKey(%u) on node %d: %u %s %s", id, k, err.number, err.sqlstate, err.message);
}

/* Two transactions, on nodes 1 and 2, update one row; the one that commits
 * first wins, the other's COMMIT fails with 1213 / 40001. */
static void conflicting_commits(MYSQL **db, DbSession *sessions)
{
    int round, deadlocks = 0;
    step = "conflicting commits";
    run_sql(db[0], "SET SESSION wsrep_sync_wait = 1");
    run_sql(db[1], "SET SESSION wsrep_sync_wait = 1");
    for (round = 0; round < CONFLICT_ROUNDS; round++) {
        int first = round % 2, second = 1 - first;   /* index of the node that commits first */
        ST_ClusterItem item, read;
        DbError err;
        int k;
        new_item(&item, "conflict", 0);
        insert_on(db[0], &sessions[0], 1, &item);

        update_in(db[0], &sessions[0], 1, item.Id, 100 + 1);
        update_in(db[1], &sessions[1], 2, item.Id, 100 + 2);
        if (mysql_query(db[first], "COMMIT"))
            failure("round %d: the first COMMIT (node %d) failed: %u %s %s", round, first + 1,
                    mysql_errno(db[first]), mysql_sqlstate(db[first]), mysql_error(db[first]));
        if (mysql_query(db[second], "COMMIT") == 0) {
            failure("round %d: the second COMMIT (node %d) committed too", round, second + 1);
        } else {
            unsigned int number = mysql_errno(db[second]);
            const char *sqlstate = mysql_sqlstate(db[second]);
            if (number != 1213 || strcmp(sqlstate, "40001") != 0)
                failure("round %d: the second COMMIT (node %d) failed with %u %s %s, want 1213 40001", round,
                        second + 1, number, sqlstate, mysql_error(db[second]));
            else
                deadlocks++;
            run_sql(db[second], "ROLLBACK");
        }
        /* Both nodes keep the winner's row. */
        for (k = 1; k <= 2; k++) {
            memset(&read, 0, sizeof(read));
            read.Id = item.Id;
            if (select_ClusterItem_ByKey(db[k - 1], &sessions[k - 1], &read, &err) != FUNC_SUCCESS)
                failure("round %d: select_ClusterItem_ByKey(%u) on node %d: %u %s", round, item.Id, k, err.number,
                        err.message);
            else if (read.Qty != 100 + first + 1)
                failure("round %d: node %d holds qty %d, want %d (node %d committed first)", round, k, read.Qty,
                        100 + first + 1, first + 1);
        }
    }
    printf("conflicting commits: %d of %d second COMMITs failed with 1213 / 40001\n", deadlocks, CONFLICT_ROUNDS);
}

int main(int argc, char **argv)
{
    MYSQL *db[MAX_NODES];
    DbSession sessions[MAX_NODES];
    int k;
    start(argc, argv);
    read_ports(socket_path);
    for (k = 1; k <= node_count; k++) {
        db[k - 1] = connect_node(k);
        db_session_init(&sessions[k - 1], 0);
    }
    run_sql(db[0], "DELETE FROM cluster_item");

    keys_of_nodes(db, sessions);
    read_after_write(db, sessions);
    conflicting_commits(db, sessions);

    for (k = 1; k <= node_count; k++) {
        db_session_free(&sessions[k - 1]);
        mysql_close(db[k - 1]);
    }
    mysql_library_end();
    return finish();
}
