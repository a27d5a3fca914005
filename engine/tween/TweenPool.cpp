// The tween store: slots reused from tween to tween, the list of top-level tweens, the frame hook,
// and finding, killing and completing by tag or target.
#include "engine/tween/TweenPool.h"

#include <algorithm>

#include "engine/core/App.h"
#include "engine/core/Component.h"
#include "engine/core/Time.h"
#include "engine/tween/Tweens.h"

namespace engine {
namespace detail {
namespace {

struct Pool {
  TweenSlots& slots = gTweenSlots;
  std::vector<int> freeList;
  SafeList<TweenEntry> active;  // top-level tweens in the order they were made
  std::vector<int> dead;        // ended top-level tweens, freed when no walk is under way
  bool hooked = false;
  int hookId = 0;
  bool resetRegistered = false;
};

Pool& P() {
  static Pool pool;
  return pool;
}

void ResetAll();

void EnsureHooked() {
  Pool& p = P();
  if (!p.resetRegistered) {
    App::AddResetHandler(ResetAll);
    p.resetRegistered = true;
  }
  if (!p.hooked) {
    p.hookId = App::AddHook(FramePhase::Tweens, 0, [] { AdvanceTweens(Time::DeltaTime, Time::UnscaledDeltaTime); });
    p.hooked = true;
  }
}

// Gives a fresh use the data of its kind.
void EmplaceData(TweenData& data, TweenKind kind) {
  switch (kind) {
    case TweenKind::Call: data.emplace<CallTween>(); break;
    case TweenKind::Sequence: data.emplace<SequenceTween>(); break;
    case TweenKind::PunchPosition:
    case TweenKind::PunchScale:
    case TweenKind::PunchRotation: data.emplace<PunchTween>(); break;
    case TweenKind::Shake: data.emplace<ShakeTween>(); break;
    case TweenKind::Float: data.emplace<ValueTween<float>>(); break;
    case TweenKind::Vector2: data.emplace<ValueTween<Vec2>>(); break;
    case TweenKind::Vector3: data.emplace<ValueTween<Vec3>>(); break;
    case TweenKind::Colour: data.emplace<ValueTween<Color>>(); break;
    default: data.emplace<NodeTween>(); break;
  }
}

void Release(int index) {
  TweenSlot& s = At(index);
  if (auto* seq = std::get_if<SequenceTween>(&s.use.data))
    for (int c = seq->firstChild; c >= 0;) {
      int next = At(c).use.nextSibling;
      Release(c);
      c = next;
    }
  Unlist(s);
  s.state = TweenState::Free;
  ++s.generation;
  // The one reset: the next tween of this slot starts from a fresh use, and nothing the last one
  // held (callbacks, targets, a curve) stays alive meanwhile.
  s.use = TweenUse{};
  P().freeList.push_back(index);
}

// Frees ended tweens; only when no walk or callback is under way, since a callback of the tween
// being freed may be running.
void Reclaim() {
  Pool& p = P();
  if (p.dead.empty() || p.active.Walking()) return;
  for (int index : p.dead)
    if (At(index).state == TweenState::Dead) Release(index);
  p.dead.clear();
}

void ResetAll() {
  Pool& p = P();
  for (size_t i = 0; i < p.slots.size(); ++i) {
    TweenSlot& s = p.slots[i];
    if (s.state == TweenState::Free) continue;
    // Parts are released with their sequence.
    if (s.use.parent >= 0 && At(s.use.parent).state != TweenState::Free) continue;
    s.use.parent = -1;
    Release(int(i));
  }
  p.active.Clear();
  p.dead.clear();
  if (p.hooked) App::RemoveHook(p.hookId);
  p.hooked = false;
}

template <class Match>
int KillWhere(Match match) {
  TweenScope scope;
  int count = 0;
  Active().ForEach([&](const TweenEntry& e) {
    TweenSlot& s = At(e.index);
    if (s.generation != e.generation || s.state != TweenState::Running || s.use.parent >= 0 || !match(s.use)) return;
    MarkDead(s);
    ++count;
  });
  return count;
}

template <class Match>
int CompleteWhere(Match match) {
  TweenScope scope;
  int count = 0;
  // Only the tweens running now: those that completion steps start are left to run.
  Active().ForEach([&](const TweenEntry& e) {
    TweenSlot& s = At(e.index);
    if (s.generation != e.generation || s.state != TweenState::Running || s.use.parent >= 0 || s.use.completing ||
        !match(s.use))
      return;
    CompleteTop(e.index, e.generation);
    ++count;
  });
  return count;
}

template <class Match>
bool AnyWhere(Match match) {
  bool any = false;
  P().active.Each([&](const TweenEntry& e) {
    const TweenSlot& s = At(e.index);
    if (s.generation == e.generation && s.state == TweenState::Running && s.use.parent < 0 && match(s.use)) any = true;
  });
  return any;
}

auto ByTag(std::string_view tag) {
  return [tag](const TweenUse& s) { return !s.id.empty() && s.id == tag; };
}
auto ByTarget(const Object* target) {
  return [target](const TweenUse& s) { return s.hasTarget && s.target.Is(target); };
}
auto ByTargetUnder(const Node* root) {
  return [root](const TweenUse& s) {
    const Object* target = s.hasTarget ? s.target.Get() : nullptr;
    if (!target) return false;
    const Node* node = dynamic_cast<const Node*>(target);
    if (!node)
      if (auto* c = dynamic_cast<const Component*>(target)) node = c->GetNode();
    return node && node->IsChildOf(root);
  };
}

}  // namespace

constinit TweenSlots gTweenSlots;

TweenSlot* Get(TweenRef r) {
  Pool& p = P();
  if (r.index < 0 || size_t(r.index) >= p.slots.size()) return nullptr;
  TweenSlot& s = p.slots[size_t(r.index)];
  if (s.generation != r.generation || s.state == TweenState::Free) return nullptr;
  return &s;
}

bool Going(int index, std::uint32_t generation) {
  TweenSlot& s = At(index);
  if (s.generation != generation || s.state != TweenState::Running || s.use.finished) return false;
  if (s.use.parent < 0) return true;
  return Going(s.use.parent, At(s.use.parent).generation);
}

int Allocate(TweenKind kind) {
  EnsureHooked();
  Pool& p = P();
  int index;
  if (!p.freeList.empty()) {
    index = p.freeList.back();
    p.freeList.pop_back();
  } else {
    p.slots.emplace_back();
    index = int(p.slots.size()) - 1;
    p.freeList.reserve(p.slots.size());
  }
  TweenSlot& s = p.slots[size_t(index)];
  s.state = TweenState::Running;
  // A free slot holds a fresh use (made so by Release, or never used).
  s.use.kind = kind;
  // Punches, shakes and sequences move as they are made to; everything else eases by default.
  bool ownMotion = kind == TweenKind::Sequence || (kind >= TweenKind::PunchPosition && kind <= TweenKind::Shake);
  s.use.ease = ownMotion ? Ease::Linear : DEFAULT_EASE;
  s.use.bornFrame = Time::FrameCount;
  EmplaceData(s.use.data, kind);
  s.entry = p.active.Add({index, s.generation});
  return index;
}

void MarkDead(TweenSlot& s) {
  if (s.state == TweenState::Dead) return;
  s.state = TweenState::Dead;
  Unlist(s);
  P().dead.push_back(s.index);
}

void EndQuietly(TweenSlot& s) {
  if (s.use.parent >= 0) s.use.finished = true;
  else MarkDead(s);
}

void Unlist(TweenSlot& s) {
  if (s.entry == 0) return;
  P().active.Remove(s.entry);
  s.entry = 0;
}

bool Walking() { return P().active.Walking(); }

SafeList<TweenEntry>& Active() { return P().active; }

Node* NodeOf(const TweenUse& u) {
  if (auto* d = std::get_if<NodeTween>(&u.data)) return d->node.Get();
  if (auto* d = std::get_if<PunchTween>(&u.data)) return d->node.Get();
  if (auto* d = std::get_if<ShakeTween>(&u.data)) return d->node.Get();
  return nullptr;
}

TweenScope::TweenScope() { guard_.emplace(P().active); }

TweenScope::~TweenScope() {
  guard_.reset();
  Reclaim();
}

}  // namespace detail

using namespace detail;

int Tweens::Kill(std::string_view tag) { return tag.empty() ? 0 : KillWhere(ByTag(tag)); }
int Tweens::Kill(const Object* target) { return target ? KillWhere(ByTarget(target)) : 0; }
int Tweens::Complete(std::string_view tag) { return tag.empty() ? 0 : CompleteWhere(ByTag(tag)); }
int Tweens::Complete(const Object* target) { return target ? CompleteWhere(ByTarget(target)) : 0; }
int Tweens::KillUnder(const Node* root) { return root ? KillWhere(ByTargetUnder(root)) : 0; }

bool Tweens::IsTweening(std::string_view tag) { return !tag.empty() && AnyWhere(ByTag(tag)); }
bool Tweens::IsTweening(const Object* target) { return target && AnyWhere(ByTarget(target)); }

int Tweens::ActiveCount() {
  int n = 0;
  P().active.Each([&](const TweenEntry& e) {
    const TweenSlot& s = At(e.index);
    if (s.generation == e.generation && s.state == TweenState::Running && s.use.parent < 0) ++n;
  });
  return n;
}

void Tweens::SetCapacity(int tweens, int sequences) {
  Pool& p = P();
  size_t want = size_t(std::max(tweens, 0)) + size_t(std::max(sequences, 0));
  if (p.slots.size() >= want) return;
  p.freeList.reserve(want);
  p.dead.reserve(want);
  // Lowest slots are handed out first.
  size_t first = p.slots.size();
  while (p.slots.size() < want) p.slots.emplace_back();
  for (size_t i = want; i-- > first;) p.freeList.push_back(int(i));
}

void RegisterTweenSystem() { EnsureHooked(); }

}  // namespace engine
