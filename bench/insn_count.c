/* A qemu TCG plugin that counts the guest instructions a program executes
 * and prints the total when it exits: instruction counts for another
 * architecture, the same from run to run.
 *
 *   qemu-aarch64 -plugin ./libinsn_count.so PROGRAM ...
 *   qemu-aarch64 -plugin ./libinsn_count.so,blocks=LOW:HIGH PROGRAM ...
 *
 * Each translated block adds its instruction count to one counter, inline,
 * every time it runs. Single-threaded programs only: the counters are not
 * atomic.
 *
 * With blocks=LOW:HIGH (guest addresses, in C's notation: 0x for hex), it
 * also prints how many times each block starting in [LOW, HIGH) ran, as
 * "block ADDRESS COUNT" in decimal:
 * a function entered out of line starts a block at its first instruction,
 * however it was entered, so the counts at function entries are the calls
 * into them (bench/count.sh names them).
 *
 * qemu does not ship its plugin header; these are the few declarations of
 * its plugin interface, version 1 (qemu 4.2 to 8.x), that this uses.
 */

#include <inttypes.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

typedef uint64_t qemu_plugin_id_t;
typedef struct qemu_info_t qemu_info_t;
struct qemu_plugin_tb;

enum qemu_plugin_op { QEMU_PLUGIN_INLINE_ADD_U64 };

typedef void (*qemu_plugin_vcpu_tb_trans_cb_t)(qemu_plugin_id_t id,
                                               struct qemu_plugin_tb *tb);
typedef void (*qemu_plugin_udata_cb_t)(qemu_plugin_id_t id, void *userdata);

void qemu_plugin_register_vcpu_tb_trans_cb(qemu_plugin_id_t id,
                                           qemu_plugin_vcpu_tb_trans_cb_t cb);
size_t qemu_plugin_tb_n_insns(const struct qemu_plugin_tb *tb);
void qemu_plugin_register_vcpu_tb_exec_inline(struct qemu_plugin_tb *tb,
                                              enum qemu_plugin_op op, void *ptr,
                                              uint64_t imm);
void qemu_plugin_register_atexit_cb(qemu_plugin_id_t id,
                                    qemu_plugin_udata_cb_t cb, void *userdata);
void qemu_plugin_outs(const char *string);
uint64_t qemu_plugin_tb_vaddr(const struct qemu_plugin_tb *tb);

#define PLUGIN_EXPORT __attribute__((visibility("default")))

PLUGIN_EXPORT int qemu_plugin_version = 1;

static uint64_t executed;

/* The blocks starting in [low, high), each with its run count. A block
 * translated again (qemu may) finds its entry by address. */
static uint64_t low, high;
enum { MAX_BLOCKS = 4096 };
static struct block { uint64_t address, runs; } blocks[MAX_BLOCKS];
static size_t n_blocks;

static uint64_t *runs_of(uint64_t address) {
  for (size_t i = 0; i < n_blocks; ++i)
    if (blocks[i].address == address)
      return &blocks[i].runs;
  if (n_blocks == MAX_BLOCKS)
    return NULL;
  blocks[n_blocks].address = address;
  return &blocks[n_blocks++].runs;
}

static void on_translate(qemu_plugin_id_t id, struct qemu_plugin_tb *tb) {
  (void)id;
  qemu_plugin_register_vcpu_tb_exec_inline(
      tb, QEMU_PLUGIN_INLINE_ADD_U64, &executed, qemu_plugin_tb_n_insns(tb));
  const uint64_t address = qemu_plugin_tb_vaddr(tb);
  uint64_t *runs = address >= low && address < high ? runs_of(address) : NULL;
  if (runs)
    qemu_plugin_register_vcpu_tb_exec_inline(tb, QEMU_PLUGIN_INLINE_ADD_U64,
                                             runs, 1);
}

static void at_exit(qemu_plugin_id_t id, void *userdata) {
  char line[64];
  (void)id;
  (void)userdata;
  snprintf(line, sizeof line, "instructions: %" PRIu64 "\n", executed);
  qemu_plugin_outs(line);
  for (size_t i = 0; i < n_blocks; ++i) {
    snprintf(line, sizeof line, "block %" PRIu64 " %" PRIu64 "\n",
             blocks[i].address, blocks[i].runs);
    qemu_plugin_outs(line);
  }
  if (n_blocks == MAX_BLOCKS)
    qemu_plugin_outs("blocks: too many, some not counted\n");
}

PLUGIN_EXPORT int qemu_plugin_install(qemu_plugin_id_t id,
                                      const qemu_info_t *info, int argc,
                                      char **argv) {
  (void)info;
  for (int i = 0; i < argc; ++i)
    if (strncmp(argv[i], "blocks=", 7) == 0) {
      char *end;
      low = strtoull(argv[i] + 7, &end, 0);
      if (*end != ':')
        return -1;
      high = strtoull(end + 1, NULL, 0);
    }
  qemu_plugin_register_vcpu_tb_trans_cb(id, on_translate);
  qemu_plugin_register_atexit_cb(id, at_exit, NULL);
  return 0;
}
