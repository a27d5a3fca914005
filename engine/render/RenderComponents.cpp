/*
 * Ties four render component types to the text names ComponentRegistry knows them by; each name
 * equals its class name.
 */
#include "engine/core/Registry.h"
#include "engine/render/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteRenderer.h"

namespace engine {

void RegisterRenderComponents() {
  ComponentRegistry::Register<Camera>("Camera");
  ComponentRegistry::Register<SpriteRenderer>("SpriteRenderer");
  ComponentRegistry::Register<ParticleSystem>("ParticleSystem");
  ComponentRegistry::Register<Animator>("Animator");
}

}  // namespace engine
