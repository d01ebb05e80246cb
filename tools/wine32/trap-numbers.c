/* Preloaded into every 32-bit Wine process under qemu-user.
 *
 * qemu-user leaves the trap number in a signal's machine context at -1, but
 * Wine's 32-bit signal handlers decide by that number what the fault was:
 * without it every access violation, guard-page hit, breakpoint and division
 * by zero turns into an illegal-instruction exception. This library wraps
 * the handlers Wine installs for the fault signals and fills in the number
 * the processor would have given, derived from the signal and its si_code,
 * before the handler sees the context.
 *
 * Freestanding (no headers): built with gcc -m32 -ffreestanding -nostdinc
 * and linked against the private root's 32-bit libc for sigaction and dlsym.
 */
typedef unsigned int u32;

struct signal_info { int signo, error, code; void *address; };

/* i386 ucontext_t: uc_flags, uc_link, the three words of uc_stack, then
 * the general registers, of which TRAPNO and ERR are numbers 12 and 13. */
enum { CONTEXT_REGISTERS = 20, REGISTER_TRAPNO = 12, REGISTER_ERR = 13 };

/* glibc's i386 struct sigaction. */
struct action { void *handler; u32 mask[32]; int flags; void *restorer; };

enum { SA_SIGINFO = 4 };
enum { SIGILL = 4, SIGTRAP = 5, SIGBUS = 7, SIGFPE = 8, SIGSEGV = 11, SIGNAL_COUNT = 65 };
/* Processor exception numbers. */
enum { TRAP_DIVIDE = 0, TRAP_DEBUG = 1, TRAP_BREAKPOINT = 3, TRAP_OVERFLOW = 4, TRAP_INVALID_OPCODE = 6,
       TRAP_PROTECTION = 13, TRAP_PAGE_FAULT = 14, TRAP_FLOAT = 16, TRAP_ALIGNMENT = 17 };
enum { PAGE_FAULT_USER_MODE = 4 };

typedef void (*handler_fn)(int, struct signal_info *, void *);
typedef int (*sigaction_fn)(int, const struct action *, struct action *);

extern void *dlsym(void *, const char *);
#define RTLD_NEXT ((void *)-1L)

static sigaction_fn next_sigaction;
static volatile handler_fn wine_handlers[SIGNAL_COUNT];

static int trap_number(int signal, int code)
{
    switch (signal) {
    case SIGSEGV: return (code == 1 /* SEGV_MAPERR */ || code == 2 /* SEGV_ACCERR */) ? TRAP_PAGE_FAULT : TRAP_PROTECTION;
    case SIGBUS:  return code == 1 /* BUS_ADRALN */ ? TRAP_ALIGNMENT : TRAP_PAGE_FAULT;
    case SIGILL:  return TRAP_INVALID_OPCODE;
    case SIGFPE:  return code == 1 /* FPE_INTDIV */ ? TRAP_DIVIDE
                       : code == 2 /* FPE_INTOVF */ ? TRAP_OVERFLOW : TRAP_FLOAT;
    case SIGTRAP: return code == 2 /* TRAP_TRACE */ ? TRAP_DEBUG : TRAP_BREAKPOINT;
    }
    return -1;
}

static void with_trap_number(int signal, struct signal_info *info, void *context)
{
    if (info && context) {
        int *registers = (int *)((char *)context + CONTEXT_REGISTERS);
        if (registers[REGISTER_TRAPNO] == -1) {
            registers[REGISTER_TRAPNO] = trap_number(signal, info->code);
            /* qemu sets the write and present bits; the fault came from user code. */
            if (registers[REGISTER_TRAPNO] == TRAP_PAGE_FAULT)
                registers[REGISTER_ERR] |= PAGE_FAULT_USER_MODE;
        }
    }
    handler_fn handler = wine_handlers[signal];
    if (handler)
        handler(signal, info, context);
}

static int is_fault_signal(int signal)
{
    return signal == SIGSEGV || signal == SIGBUS || signal == SIGILL || signal == SIGFPE || signal == SIGTRAP;
}

int sigaction(int signal, const struct action *action, struct action *old)
{
    if (!next_sigaction)
        next_sigaction = (sigaction_fn)dlsym(RTLD_NEXT, "sigaction");
    if (!is_fault_signal(signal))
        return next_sigaction(signal, action, old);

    handler_fn previous = wine_handlers[signal];
    int result;
    if (action && (action->flags & SA_SIGINFO) && (unsigned long)action->handler > 1UL /* not SIG_DFL, SIG_IGN */) {
        struct action wrapped = *action;
        wrapped.handler = (void *)with_trap_number;
        wine_handlers[signal] = (handler_fn)action->handler;
        result = next_sigaction(signal, &wrapped, old);
        if (result)
            wine_handlers[signal] = previous;
    } else {
        result = next_sigaction(signal, action, old);
        if (!result && action)
            wine_handlers[signal] = 0;
    }
    /* The caller gets back the handler it installed, never the wrapper. */
    if (!result && old && old->handler == (void *)with_trap_number)
        old->handler = (void *)previous;
    return result;
}
