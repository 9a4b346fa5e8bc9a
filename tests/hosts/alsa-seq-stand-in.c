/* A preload library for Qtractor in scripts/check-lv2-hosts.sh, on a machine without the ALSA
   sequencer (no /dev/snd/seq: containers, CI machines). Qtractor starts no session at all when
   it cannot open the sequencer, though its audio engine (JACK) and its plug-ins need none. This
   library stands in for the calls of the sequencer that reach the kernel: a client with no
   other clients to see, ports and a queue that take everything and deliver nothing. The ALSA
   functions that only fill or read ALSA's own structures stay ALSA's. Nothing of the plug-in
   is touched; with a real sequencer the check runs Qtractor without this library. */
#define _GNU_SOURCE
#include <alsa/asoundlib.h>
#include <errno.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

/* Never read: a handle's address is all Qtractor keeps of it. */
struct stand_in
{
    int quiet[2];   /* a pipe nobody writes: the descriptor Qtractor polls for input */
    int next_port;
};

int snd_seq_open (snd_seq_t** seq, const char* name, int streams, int mode)
{
    (void) name; (void) streams; (void) mode;
    struct stand_in* s = calloc (1, sizeof (struct stand_in));
    if (s == NULL || pipe (s->quiet) != 0)
    {
        free (s);
        return -ENOMEM;
    }
    *seq = (snd_seq_t*) s;
    return 0;
}

int snd_seq_close (snd_seq_t* seq)
{
    struct stand_in* s = (struct stand_in*) seq;
    close (s->quiet[0]);
    close (s->quiet[1]);
    free (s);
    return 0;
}

int snd_seq_client_id (snd_seq_t* seq) { (void) seq; return 128; }
int snd_seq_set_client_name (snd_seq_t* seq, const char* name) { (void) seq; (void) name; return 0; }

int snd_seq_create_simple_port (snd_seq_t* seq, const char* name, unsigned int caps, unsigned int type)
{
    (void) name; (void) caps; (void) type;
    return ((struct stand_in*) seq)->next_port++;
}
int snd_seq_delete_simple_port (snd_seq_t* seq, int port) { (void) seq; (void) port; return 0; }

int snd_seq_alloc_queue (snd_seq_t* seq) { (void) seq; return 0; }
int snd_seq_free_queue (snd_seq_t* seq, int q) { (void) seq; (void) q; return 0; }
int snd_seq_control_queue (snd_seq_t* seq, int q, int type, int value, snd_seq_event_t* ev)
{
    (void) seq; (void) q; (void) type; (void) value; (void) ev;
    return 0;
}
int snd_seq_get_queue_status (snd_seq_t* seq, int q, snd_seq_queue_status_t* status)
{
    (void) seq; (void) q;
    memset (status, 0, snd_seq_queue_status_sizeof());
    return 0;
}
int snd_seq_get_queue_tempo (snd_seq_t* seq, int q, snd_seq_queue_tempo_t* tempo)
{
    (void) seq; (void) q;
    memset (tempo, 0, snd_seq_queue_tempo_sizeof());
    return 0;
}
int snd_seq_set_queue_tempo (snd_seq_t* seq, int q, snd_seq_queue_tempo_t* tempo) { (void) seq; (void) q; (void) tempo; return 0; }
int snd_seq_set_queue_timer (snd_seq_t* seq, int q, snd_seq_queue_timer_t* timer) { (void) seq; (void) q; (void) timer; return 0; }

int snd_seq_poll_descriptors_count (snd_seq_t* seq, short events) { (void) seq; (void) events; return 1; }
int snd_seq_poll_descriptors (snd_seq_t* seq, struct pollfd* pfds, unsigned int space, short events)
{
    if (space < 1)
        return 0;
    pfds[0].fd = ((struct stand_in*) seq)->quiet[0];
    pfds[0].events = events & POLLIN;
    pfds[0].revents = 0;
    return 1;
}
int snd_seq_event_input (snd_seq_t* seq, snd_seq_event_t** ev) { (void) seq; *ev = NULL; return -EAGAIN; }
int snd_seq_event_input_pending (snd_seq_t* seq, int fetch) { (void) seq; (void) fetch; return 0; }
int snd_seq_event_output (snd_seq_t* seq, snd_seq_event_t* ev) { (void) seq; (void) ev; return 0; }
int snd_seq_event_output_direct (snd_seq_t* seq, snd_seq_event_t* ev) { (void) seq; (void) ev; return 0; }
int snd_seq_drain_output (snd_seq_t* seq) { (void) seq; return 0; }
int snd_seq_drop_input (snd_seq_t* seq) { (void) seq; return 0; }
int snd_seq_drop_output (snd_seq_t* seq) { (void) seq; return 0; }
int snd_seq_remove_events (snd_seq_t* seq, snd_seq_remove_events_t* rmp) { (void) seq; (void) rmp; return 0; }

/* No other client or port to list or connect to. */
int snd_seq_query_next_client (snd_seq_t* seq, snd_seq_client_info_t* info) { (void) seq; (void) info; return -ENOENT; }
int snd_seq_query_next_port (snd_seq_t* seq, snd_seq_port_info_t* info) { (void) seq; (void) info; return -ENOENT; }
int snd_seq_query_port_subscribers (snd_seq_t* seq, snd_seq_query_subscribe_t* subs) { (void) seq; (void) subs; return -ENOENT; }
int snd_seq_get_any_client_info (snd_seq_t* seq, int client, snd_seq_client_info_t* info)
{
    (void) seq; (void) client; (void) info;
    return -ENOENT;
}
int snd_seq_get_any_port_info (snd_seq_t* seq, int client, int port, snd_seq_port_info_t* info)
{
    (void) seq; (void) client; (void) port; (void) info;
    return -ENOENT;
}
int snd_seq_get_port_info (snd_seq_t* seq, int port, snd_seq_port_info_t* info) { (void) seq; (void) port; (void) info; return -ENOENT; }
int snd_seq_set_port_info (snd_seq_t* seq, int port, snd_seq_port_info_t* info) { (void) seq; (void) port; (void) info; return 0; }
int snd_seq_subscribe_port (snd_seq_t* seq, snd_seq_port_subscribe_t* sub) { (void) seq; (void) sub; return -ENOENT; }
int snd_seq_unsubscribe_port (snd_seq_t* seq, snd_seq_port_subscribe_t* sub) { (void) seq; (void) sub; return -ENOENT; }
