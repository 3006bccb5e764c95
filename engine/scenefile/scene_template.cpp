/*
 * Flattens a parsed scene or prefab into index-linked arrays, from which objects can then be
 * created any number of times. SceneTemplate::Build gives an empty template to TemplateBuilder,
 * which walks the file depth first, splices prefab instances in place, lays their overrides on top
 * and resolves a file's references once all its nodes exist. Nodes and field writes hold pointers
 * into the parsed documents, so docs_ must keep each document alive. Create only reads the
 * template, in two passes: objects and components first, then the sorted field writes with
 * references patched to live ids.
 */
#include "engine/scenefile/scene_template.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include <fmt/format.h>

#include "engine/log/log.h"
#include "engine/scene/world.h"
#include "engine/scenefile/scene_parser.h"

namespace torvane::engine {
namespace {

/// Calls fn for each non-empty segment of a slash-separated path; stops when it returns false.
template <class F>
bool ForEachSegment(std::string_view path, F&& fn) {
  // Empty parts are skipped, so "A//B/" yields A and then B. An empty path never calls fn and
  // returns true, which leaves the callers at their starting node.
  while (!path.empty()) {
    const auto slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (!part.empty() && !fn(part)) return false;
  }
  return true;
}

// Replaces one reference inside a possibly nested value. Each index steps into a list, so {2, 0}
// reaches element 0 of the list held in element 2, and an empty path replaces the whole value. The
// indices must come from the value being patched.
void Patch(Value& v, const std::vector<std::uint32_t>& at, ObjectId id) {
  Value* slot = &v;
  for (std::uint32_t i : at) slot = &std::get<ValueList>(slot->v)[i];
  *slot = Value(RefValue{id});
}

}  // namespace

// Fills one SceneTemplate. ExpandFile and ExpandObject call each other, once per nested prefab
// instance. Nodes, components and writes are passed around as indices because the arrays may
// reallocate while they grow.
class TemplateBuilder {
 public:
  TemplateBuilder(SceneTemplate& t, const PrefabLookup& prefabs) : t_(t), prefabs_(prefabs) {}

  void Run(std::shared_ptr<const SceneDocument> doc) {
    t_.docs_.push_back(doc);
    seen_.insert(doc.get());
    // A prefab expanded as the outermost file goes on the stack too, so an instance of it further
    // down is reported as a cycle.
    if (doc->kind == SceneDocument::Kind::Prefab) stack_.push_back(doc->name);
    ExpandFile(*doc, -1, 0);
    // Per component, fields are written in the order the class declares them (a range before its value).
    std::stable_sort(t_.applies_.begin(), t_.applies_.end(), [](const auto& a, const auto& b) {
      // Sorting has to wait until expansion is over, because the pending lists hold positions in
      // applies_. The resolved targets are unaffected, as each write carries its own refBegin.
      return a.component != b.component ? a.component < b.component : a.order < b.order;
    });
  }

 private:
  using Node = SceneTemplate::Node;

  /// Expands one file's objects under parent (at depth, its ancestors' count), then resolves the
  /// references that file wrote: a prefab's own references therefore point inside its instance,
  /// before any override renames.
  std::int32_t ExpandFile(const SceneDocument& doc, std::int32_t parent, int depth) {
    // After the loop, the nodes from here to the end are the ones this file created, nested
    // instances included; Index covers just that range.
    const std::size_t begin = t_.nodes_.size();
    std::vector<std::uint32_t> pending;
    std::int32_t first = -1;
    for (const ObjectSpec& o : doc.objects) {
      const std::int32_t n = ExpandObject(doc, o, parent, depth, pending);
      if (first < 0) first = n;
    }
    if (!pending.empty()) {
      Index index(t_, begin);
      // Paths written in a prefab start below its first root, so an empty path names that root.
      // Paths in a scene start among the roots.
      const std::int32_t context = doc.kind == SceneDocument::Kind::Prefab ? first : -1;
      for (std::uint32_t a : pending) Resolve(doc, index, context, t_.applies_[a]);
    }
    return first;
  }

  std::int32_t ExpandObject(const SceneDocument& doc, const ObjectSpec& spec, std::int32_t parent, int depth,
                            std::vector<std::uint32_t>& pending) {
    // Each file keeps to the limit on its own; prefabs inside prefabs could still add up past it.
    if (depth >= SceneParser::kMaxDepth)
      throw SceneFileError(fmt::format("{}: {}: objects nest deeper than {} levels, counting prefab instances",
                                       doc.display, doc.Path(spec.place), SceneParser::kMaxDepth));
    // A plain object becomes one node. It is added before its children are expanded, so a parent's
    // index is lower than its children's.
    if (spec.prefab.empty()) {
      if (t_.nodes_.size() >= SceneParser::kMaxObjects || t_.comps_.size() + spec.components.size() > SceneParser::kMaxComponents)
        throw SceneFileError(fmt::format("{}: {}: the file would create more than {} objects or {} components, counting "
                                         "prefab instances",
                                         doc.display, doc.Path(spec.place), SceneParser::kMaxObjects,
                                         SceneParser::kMaxComponents));
      const std::int32_t n = AddNode(parent);
      ApplyProps(n, spec.props);
      for (const ComponentSpec& c : spec.components) AddComponent(n, c, doc, pending);
      for (const ObjectSpec& child : spec.children) ExpandObject(doc, child, n, depth + 1, pending);
      return n;
    }
    // With A and B on the stack and A requested again, the message reads "A -> B -> A". Without
    // this check the recursion would run until the depth or object limit stopped it, or not at
    // all.
    if (auto it = std::find(stack_.begin(), stack_.end(), spec.prefab); it != stack_.end()) {
      std::string chain;
      for (; it != stack_.end(); ++it) chain += *it + " -> ";
      throw SceneFileError(fmt::format("{}: {}: prefab cycle {}{}", doc.display, doc.Path(spec.place), chain, spec.prefab));
    }
    std::shared_ptr<const SceneDocument> prefab;
    try {
      prefab = prefabs_(spec.prefab);
    } catch (const SceneFileError&) {
      // Passed on unchanged; other exceptions get this object's place and the prefab's name added
      // below.
      throw;
    } catch (const std::exception& e) {
      throw SceneFileError(fmt::format("{}: {}: prefab \"{}\": {}", doc.display, doc.Path(spec.place), spec.prefab, e.what()));
    }
    if (!prefab)
      throw SceneFileError(fmt::format("{}: {}: prefab \"{}\" not found (no prefabs/{}.prefab.json)", doc.display,
                                       doc.Path(spec.place), spec.prefab, spec.prefab));
    // Several instances can share one document, which is then kept once. The raw pointers in seen_
    // stay valid because docs_ shares ownership of what they point to.
    if (seen_.insert(prefab.get()).second) t_.docs_.push_back(prefab);

    // Writes from this position on belong to the instance, which bounds the search for a write
    // that an override replaces.
    const std::size_t applyBegin = t_.applies_.size();
    stack_.push_back(spec.prefab);
    // The prefab's root takes the place of this object, hence the same parent and the same depth
    // rather than depth + 1.
    const std::int32_t root = ExpandFile(*prefab, parent, depth);
    stack_.pop_back();

    // Find every overridden object first, so that an override renaming one does not hide another.
    std::vector<std::int32_t> targets;
    targets.reserve(spec.overrides.size());
    for (const OverrideSpec& o : spec.overrides) {
      const std::int32_t n = FindBelow(root, o.path);
      if (n < 0)
        throw SceneFileError(fmt::format("{}: {}: overrides: prefab {} has no object \"{}\"", doc.display,
                                         doc.Path(spec.place), spec.prefab, o.path));
      targets.push_back(n);
    }
    // The order decides what wins. The instance's own properties follow the overrides and so
    // prevail on the root. Its added components also come later, so an override reaches only
    // components the prefab brought. References written here join the enclosing file's pending
    // list and resolve against that file's paths.
    for (std::size_t i = 0; i < targets.size(); ++i) Override(targets[i], spec.overrides[i], doc, applyBegin, pending);
    ApplyProps(root, spec.props);
    for (const ComponentSpec& c : spec.components) AddComponent(root, c, doc, pending);
    for (const ObjectSpec& child : spec.children) ExpandObject(doc, child, root, depth + 1, pending);
    return root;
  }

  // Appends a node and links it as the last child of parent, or as the last root when parent is
  // -1.
  std::int32_t AddNode(std::int32_t parent) {
    const auto n = static_cast<std::int32_t>(t_.nodes_.size());
    Node& node = t_.nodes_.emplace_back();
    node.parent = parent;
    // These references are taken after emplace_back, which may move the array and would leave
    // earlier ones dangling.
    std::int32_t& first = parent >= 0 ? t_.nodes_[parent].firstChild : t_.firstRoot_;
    std::int32_t& last = parent >= 0 ? t_.nodes_[parent].lastChild : t_.lastRoot_;
    if (last >= 0) t_.nodes_[last].next = n;
    else first = n;
    last = n;
    return n;
  }

  // Writes only the properties that are present, so absent ones keep their default or the value
  // from the prefab.
  void ApplyProps(std::int32_t n, const ObjectProps& p) {
    Node& node = t_.nodes_[n];
    if (p.name) node.name = &*p.name;
    if (p.tag) node.tag = *p.tag;
    if (p.layer) node.layer = *p.layer;
    if (p.active) node.active = *p.active;
    if (p.position) node.position = *p.position;
    if (p.rotation) node.rotation = *p.rotation;
    if (p.scale) node.scale = *p.scale;
  }

  void AddComponent(std::int32_t n, const ComponentSpec& spec, const SceneDocument& doc,
                    std::vector<std::uint32_t>& pending) {
    const auto c = static_cast<std::int32_t>(t_.comps_.size());
    t_.comps_.push_back({spec.type, spec.enabled.value_or(true), -1});
    Node& node = t_.nodes_[n];
    // Components are chained in the order they are added, which is the order FirstComponent
    // searches and Create attaches them.
    if (node.lastComponent >= 0) t_.comps_[node.lastComponent].next = c;
    else node.firstComponent = c;
    node.lastComponent = c;
    // The search starts at the current end of applies_, so nothing is found and each field of a
    // new component gets its own write.
    for (const FieldAssign& f : spec.fields) SetField(c, f, doc, t_.applies_.size(), pending);
  }

  void Override(std::int32_t n, const OverrideSpec& o, const SceneDocument& doc, std::size_t applyBegin,
                std::vector<std::uint32_t>& pending) {
    ApplyProps(n, o.props);
    for (const ComponentSpec& spec : o.components) {
      const std::int32_t c = FirstComponent(n, *spec.type);
      if (c < 0)
        throw SceneFileError(
            fmt::format("{}: {}: {}: no such component on this object", doc.display, doc.Path(o.place), spec.type->name));
      if (spec.enabled) t_.comps_[c].enabled = *spec.enabled;
      for (const FieldAssign& f : spec.fields) SetField(c, f, doc, applyBegin, pending);
    }
  }

  /// Adds a field write, replacing the instance's earlier write of the same field (searched from searchFrom).
  void SetField(std::int32_t c, const FieldAssign& f, const SceneDocument& doc, std::size_t searchFrom,
                std::vector<std::uint32_t>& pending) {
    // One past the end stands for "no earlier write found".
    std::size_t index = t_.applies_.size();
    for (std::size_t i = searchFrom; i < t_.applies_.size(); ++i)
      if (t_.applies_[i].component == static_cast<std::uint32_t>(c) && t_.applies_[i].assign->field == f.field) {
        index = i;
        break;
      }
    if (index == t_.applies_.size()) t_.applies_.emplace_back();
    SceneTemplate::Apply& a = t_.applies_[index];
    // Replacing the whole entry also swaps the source document, so later errors name the
    // overriding file. Zeroing the reference range detaches targets resolved for the old value;
    // Resolve fills it again if the new value has references.
    a = {static_cast<std::uint32_t>(c), f.order, &f, &doc, 0, 0};
    if (!f.refs.empty()) pending.push_back(static_cast<std::uint32_t>(index));
  }

  // IsA lets a base type match a derived component. When several match, the earliest on the object
  // is taken.
  std::int32_t FirstComponent(std::int32_t n, const TypeInfo& type) const {
    for (std::int32_t c = t_.nodes_[n].firstComponent; c >= 0; c = t_.comps_[c].next)
      if (t_.comps_[c].type->IsA(type)) return c;
    return -1;
  }

  // Follows the child links and current names, so renames already applied count. The first of
  // equally named siblings wins, and an empty path returns n itself, which is how an override
  // addresses the instance's root.
  std::int32_t FindBelow(std::int32_t n, std::string_view path) const {
    const bool found = ForEachSegment(path, [&](std::string_view part) {
      std::int32_t k = t_.nodes_[n].firstChild;
      while (k >= 0 && *t_.nodes_[k].name != part) k = t_.nodes_[k].next;
      n = k;
      return k >= 0;
    });
    return found ? n : -1;
  }

  /// Children by (parent, name) over the nodes one file created; the first of equal names wins.
  class Index {
   public:
    // The map is a snapshot holding views of the names, so it must be built after the file's last
    // node and rename.
    Index(const SceneTemplate& t, std::size_t begin) {
      map_.reserve(t.nodes_.size() - begin);
      for (std::size_t i = begin; i < t.nodes_.size(); ++i)
        map_.try_emplace({t.nodes_[i].parent, *t.nodes_[i].name}, static_cast<std::int32_t>(i));
    }
    /// The object at an absolute path from the context root (-1: the scene's roots), or -1.
    std::int32_t Find(std::int32_t context, std::string_view path) const {
      std::int32_t n = context;
      const bool found = ForEachSegment(path, [&](std::string_view part) {
        auto it = map_.find({n, part});
        n = it == map_.end() ? -1 : it->second;
        return n >= 0;
      });
      return found ? n : -1;
    }

   private:
    struct Key {
      std::int32_t parent;
      std::string_view name;
      bool operator==(const Key&) const = default;
    };
    struct Hash {
      std::size_t operator()(const Key& k) const {
        // Adding 1 maps the root marker -1 to 0.
        return std::hash<std::string_view>{}(k.name) * 31 + static_cast<std::size_t>(k.parent + 1);
      }
    };
    std::unordered_map<Key, std::int32_t, Hash> map_;
  };

  // Pushes the targets of one write as an unbroken run, so targets_[refBegin + k] belongs to
  // refs[k]. With 5 targets present, a write with 2 references gets refBegin 5 and refCount 2 and
  // fills slots 5 and 6.
  void Resolve(const SceneDocument& doc, const Index& index, std::int32_t context, SceneTemplate::Apply& a) {
    a.refBegin = static_cast<std::uint32_t>(t_.targets_.size());
    a.refCount = 0;
    for (const RefSpec& r : a.assign->refs) {
      const std::int32_t n = index.Find(context, r.path);
      if (n < 0) throw SceneFileError(fmt::format("{}: {}: no object at \"{}\"", doc.display, doc.Where(*a.assign), r.path));
      std::int32_t c = -1;
      // A type named in the reference takes precedence over the type the field wants. With
      // neither, the target is the object and c stays -1.
      if (const TypeInfo* cls = r.named ? r.named : r.want) {
        c = FirstComponent(n, *cls);
        if (c < 0)
          throw SceneFileError(
              fmt::format("{}: {}: \"{}\" has no {} component", doc.display, doc.Where(*a.assign), r.path, cls->name));
      }
      t_.targets_.push_back({n, c});
      ++a.refCount;
    }
  }

  SceneTemplate& t_;
  const PrefabLookup& prefabs_;
  std::vector<std::string> stack_;  // prefabs being expanded, outermost first
  std::unordered_set<const SceneDocument*> seen_;
};

// The builder works on a fresh template, so an exception discards the partial result and callers
// get a complete template or none.
std::shared_ptr<const SceneTemplate> SceneTemplate::Build(std::shared_ptr<const SceneDocument> doc,
                                                          const PrefabLookup& prefabs) {
  auto t = std::make_shared<SceneTemplate>();
  TemplateBuilder(*t, prefabs).Run(std::move(doc));
  return t;
}

std::vector<GameObject*> SceneTemplate::Create(Transform* parent) const {
  World& world = World::Current();
  world.BeginConstruction();
  // These run parallel to nodes_ and comps_, so template indices lead straight to live objects.
  std::vector<GameObject*> objects(nodes_.size());
  std::vector<Component*> comps(comps_.size());
  std::vector<GameObject*> roots;
  for (std::size_t i = 0; i < nodes_.size(); ++i) {
    const Node& n = nodes_[i];
    GameObject* go = GameObject::Create(*n.name);
    objects[i] = go;
    go->SetTag(n.tag);
    go->SetLayer(n.layer);
    go->SetActive(n.active);
    // The parent's slot is already filled, because parents have lower indices. The local transform
    // is set after parenting, so the file's values are the ones that remain.
    if (Transform* p = n.parent >= 0 ? &objects[n.parent]->transform() : parent) go->transform().SetParent(p, false);
    if (n.parent < 0) roots.push_back(go);
    Transform& t = go->transform();
    t.SetLocalPosition(n.position);
    t.SetLocalRotation(n.rotation);
    t.SetLocalScale(n.scale);
    for (std::int32_t c = n.firstComponent; c >= 0; c = comps_[c].next) {
      Component* comp = go->AddComponent(*comps_[c].type);
      // This can be null. Field writes to the component are then skipped, and references to it
      // become an empty id.
      comps[c] = comp;
      if (comp && !comps_[c].enabled) comp->SetEnabled(false);
    }
  }
  std::string error;
  for (const Apply& a : applies_) {
    Component* c = comps[a.component];
    if (!c) continue;
    bool ok;
    if (a.refCount == 0) {
      ok = a.assign->field->set(*c, a.assign->value, error);
    } else {
      // Patched as a copy, because the document's value is shared by later Create calls.
      Value v = a.assign->value;
      for (std::uint32_t k = 0; k < a.refCount; ++k) {
        const Target& target = targets_[a.refBegin + k];
        const Object* o = target.comp >= 0 ? static_cast<const Object*>(comps[target.comp]) : objects[target.node];
        Patch(v, a.assign->refs[k].at, o ? o->id() : ObjectId{});
      }
      ok = a.assign->field->set(*c, v, error);
    }
    // A refused value is only logged; the remaining writes still run.
    if (!ok) Log::Errorf("{}: {}: {}", a.doc->display, a.doc->Where(*a.assign), error);
  }
  world.EndConstruction();
  return roots;
}

}  // namespace torvane::engine
