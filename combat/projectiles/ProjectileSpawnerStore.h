/*
 * Splits the store into an abstract base that callers hold, a template that owns arrays of N
 * elements, and final classes that fix N. The base implements slot access once, on top of virtual
 * accessors that the template overrides with its own storage. Callers can therefore work with a
 * store of whichever size through a ProjectileSpawnerStore pointer and ask Capacity() for its
 * length.
 */
#pragma once
// The ring of a spawner's projectile records: a networked array of N records
// (N × 24 words) and four plain arrays of the same length that never travel
// (local overlaps, the state authority's counters, this peer's visuals and
// action data lists). Every access checks its slot; a bad slot logs one line
// and touches nothing. The plain arrays are allocated once, with the store.

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "combat/projectiles/ProjectileActions.h"
#include "combat/projectiles/ProjectileNetworkData.h"
#include "platform/engine/Handle.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/Networked.h"

namespace Quillmoor::Core::Projectiles {

// Writes the error for a slot outside [0, length − 1]; false then.
bool IsProjectileIndexValid(int projectileIndex, int length, const char* elementName);

// Maps an element type to the name logged for a bad slot. The primary template has no body, so
// IsIndexValid with a type that lacks a specialization fails to compile.
template <class T>
struct StoreElementName;
template <>
struct StoreElementName<ProjectileNetworkData> {
    static constexpr const char* value = "ProjectileNetworkData";
};
template <>
struct StoreElementName<ProjectileServerData> {
    static constexpr const char* value = "ProjectileServerData";
};
template <>
struct StoreElementName<ProjectileLocalNetworkData> {
    static constexpr const char* value = "ProjectileLocalNetworkData";
};
template <>
struct StoreElementName<ProjectileBase*> {
    static constexpr const char* value = "ProjectileBase";
};
template <>
struct StoreElementName<std::shared_ptr<ProjectileActionDataList>> {
    static constexpr const char* value = "List`1";
};

// Offers two ways in: the pair getters and setters test the slot and report a bad one, while
// ReadRecord, WriteRecord and the At accessors index straight away. Use the second group only with
// a slot already known to lie in [0, Capacity() - 1].
class ProjectileSpawnerStore : public loom::net::NetworkBehaviour {
public:
    // T chooses only the name in the message; the range test is the same for each type. For
    // example, IsIndexValid<ProjectileServerData>(-1, 16) logs
    // "ProjectileSpawnerStore.GetData.ProjectileServerData: ProjectileIndex -1!" and returns
    // false.
    template <class T>
    static bool IsIndexValid(int projectileIndex, int length) {
        return IsProjectileIndexValid(projectileIndex, length, StoreElementName<T>::value);
    }

    // Both lengths are Capacity(), because one slot number addresses the same projectile in all
    // the arrays.
    int GetProjectileNetworkLength() const { return Capacity(); }
    int GetProjectileVisualsLength() const { return Capacity(); }

    std::pair<ProjectileNetworkData, bool> GetProjectileNetworkData(int slot) const;
    void SetProjectileNetworkData(int slot, const ProjectileNetworkData& data);
    std::pair<ProjectileServerData, bool> Server_GetProjectileServerData(int slot) const;
    void Server_SetProjectileServerData(int slot, const ProjectileServerData& data);
    std::pair<ProjectileLocalNetworkData, bool> LocalNetwork_GetProjectileLocalNetworkData(int slot) const;
    void LocalNetwork_SetProjectileLocalNetworkData(int slot, ProjectileLocalNetworkData data);
    std::pair<ProjectileBase*, bool> Local_GetProjectileVisual(int slot) const;
    void Local_SetProjectileVisual(int slot, ProjectileBase* visual);
    std::pair<std::shared_ptr<ProjectileActionDataList>, bool> Local_GetProjectileActionData(int slot) const;
    void Local_SetProjectileActionData(int slot, std::shared_ptr<ProjectileActionDataList> list);

    // The per-tick pass reads and writes records in place of copies through
    // the pair getters; the slot must be valid.
    ProjectileNetworkData ReadRecord(int slot) const { return Network_ProjectileData(slot); }
    // ReadRecord returns a copy, so changes to a record reach the networked array only when it is
    // written back here.
    void WriteRecord(int slot, const ProjectileNetworkData& data) { SetNetwork_ProjectileData(slot, data); }
    // Hands out a reference into the array, so edits take effect at once with no write-back. The
    // arrays never reallocate, so the reference lasts as long as the store, but it names the slot
    // and not the projectile: once the slot is reused, it shows the new occupant's data.
    ProjectileLocalNetworkData& LocalNetworkDataAt(int slot) {
        return LocalNetwork_ProjectileLocalNetworkData()[slot];
    }
    ProjectileServerData& ServerDataAt(int slot) { return Server_ProjectileServerData()[slot]; }
    // Refers to the slot's own pointer and adds no owner. Copy the shared_ptr if the list must
    // survive a call that may replace the slot's entry.
    const std::shared_ptr<ProjectileActionDataList>& ActionDataAt(int slot) const {
        return ActionData()[slot];
    }
    ProjectileBase* VisualAt(int slot) const { return Visuals()[slot].Get(); }

    // The bound for the slot checks, so it must equal the length of the arrays behind the
    // accessors below.
    virtual int Capacity() const = 0;

protected:
    // Per-subclass members, in the order the stores declare them.
    virtual ProjectileNetworkData Network_ProjectileData(int slot) const = 0;
    // Records go in and out by value through a getter and a setter, while the four plain arrays
    // are exposed as a pointer to their first element. An override of those must point at no fewer
    // than Capacity() elements.
    virtual void SetNetwork_ProjectileData(int slot, const ProjectileNetworkData& data) = 0;
    virtual ProjectileServerData* Server_ProjectileServerData() = 0;
    virtual ProjectileLocalNetworkData* LocalNetwork_ProjectileLocalNetworkData() = 0;
    virtual loom::Handle<ProjectileBase>* Local_VisibleProjectiles() = 0;
    virtual std::shared_ptr<ProjectileActionDataList>* Local_ProjectileActionData() = 0;

    // The const getters need read access, but the virtual accessors are non-const. Casting const
    // away here and returning a pointer to const spares a second set of virtuals. It relies on the
    // overrides only returning an address; one that changed the store would do so behind a const
    // call.
    const ProjectileServerData* ServerData() const {
        return const_cast<ProjectileSpawnerStore*>(this)->Server_ProjectileServerData();
    }
    const ProjectileLocalNetworkData* LocalData() const {
        return const_cast<ProjectileSpawnerStore*>(this)->LocalNetwork_ProjectileLocalNetworkData();
    }
    const loom::Handle<ProjectileBase>* Visuals() const {
        return const_cast<ProjectileSpawnerStore*>(this)->Local_VisibleProjectiles();
    }
    const std::shared_ptr<ProjectileActionDataList>* ActionData() const {
        return const_cast<ProjectileSpawnerStore*>(this)->Local_ProjectileActionData();
    }
};

// A store of capacity N; the concrete stores below name it.
template <int N>
class ProjectileSpawnerStoreOf : public ProjectileSpawnerStore {
public:
    static constexpr int MAX_PROJECTILE_COUNT = N;
    // Both ends are allowed: 4 and 128 compile, 3 and 129 stop the build.
    static_assert(N >= 4 && N <= 128);

    int Capacity() const override { return N; }

protected:
    ProjectileNetworkData Network_ProjectileData(int slot) const override {
        return _network_projectileData.Get(slot);
    }
    void SetNetwork_ProjectileData(int slot, const ProjectileNetworkData& data) override {
        _network_projectileData.Set(slot, data);
    }
    ProjectileServerData* Server_ProjectileServerData() override {
        return _server_projectileServerData.data();
    }
    ProjectileLocalNetworkData* LocalNetwork_ProjectileLocalNetworkData() override {
        return _projectileLocalNetworkData.data();
    }
    loom::Handle<ProjectileBase>* Local_VisibleProjectiles() override {
        return _local_visibleProjectiles.data();
    }
    std::shared_ptr<ProjectileActionDataList>* Local_ProjectileActionData() override {
        return _local_projectileActionData.data();
    }

private:
    loom::net::NetworkArray<ProjectileNetworkData, N> _network_projectileData{this,
                                                                              "_network_projectileData"};
    // The empty braces value-initialize the elements, so a slot that was never used reads as
    // default data or a null list instead of garbage.
    std::array<ProjectileServerData, N> _server_projectileServerData{};
    std::array<ProjectileLocalNetworkData, N> _projectileLocalNetworkData{};
    std::array<loom::Handle<ProjectileBase>, N> _local_visibleProjectiles{};
    // The slot is one owner of its list, which stays alive until the entry is replaced or the
    // store goes away.
    std::array<std::shared_ptr<ProjectileActionDataList>, N> _local_projectileActionData{};
};

// Token pasting builds the class name, so QUILLMOOR_PROJECTILE_STORE(16) declares
// ProjectileSpawnerStore_16 deriving from ProjectileSpawnerStoreOf<16>. The argument must be a
// plain literal, since ## pastes it before any macro in it is expanded.
#define QUILLMOOR_PROJECTILE_STORE(N)                                             \
    class ProjectileSpawnerStore_##N final : public ProjectileSpawnerStoreOf<N> { \
    public:                                                                       \
        LOOM_COMPONENT(ProjectileSpawnerStore_##N)                                \
    };
// A further size needs its own line here and must stay within the template's static_assert range.
QUILLMOOR_PROJECTILE_STORE(4)
QUILLMOOR_PROJECTILE_STORE(8)
QUILLMOOR_PROJECTILE_STORE(16)
QUILLMOOR_PROJECTILE_STORE(32)
QUILLMOOR_PROJECTILE_STORE(64)
QUILLMOOR_PROJECTILE_STORE(128)
#undef QUILLMOOR_PROJECTILE_STORE

}  // namespace Quillmoor::Core::Projectiles
